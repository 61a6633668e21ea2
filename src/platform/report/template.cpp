#include "platform/report/template.h"

#include <utility>

namespace tandoril::report {
namespace {

// Width and height of the paper standing upright, in millimetres.
std::pair<double, double> upright(PaperSize size) {
    switch (size) {
    case PaperSize::Letter:
        return {215.9, 279.4};
    case PaperSize::Legal:
        return {215.9, 355.6};
    case PaperSize::A3:
        return {297, 420};
    case PaperSize::A4:
        break;
    }
    return {210, 297};
}

} // namespace

double PageSetup::width() const {
    const auto [w, h] = upright(size);
    return landscape ? h : w;
}

double PageSetup::height() const {
    const auto [w, h] = upright(size);
    return landscape ? w : h;
}

} // namespace tandoril::report
