/*
 * Ties a label and an edit field to text fields of the shared state, with refresh copying state to
 * widget and the field's checking lambda carrying typed text back.
 */
#include "lookups/lookupfield.h"

namespace tandoril::lookups {

namespace {
QString rightTrimmed(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}
} // namespace

LookupLabel::LookupLabel(Target bound, QWidget* parent) : QLabel(parent), m_bound(bound) {
    refresh();
}

void LookupLabel::refresh() {
    setText(m_bound());
}

LookupField::LookupField(Target bound, int width, Validation validation, QWidget* parent)
    : gui::CodeEdit(
          width,
          [bound, validation = std::move(validation)](QString& code, QString&) {
              // The validation takes no argument, so it finds the code in the bound field. It may
              // replace it there, hence the read back even after a refusal.
              bound() = code;
              const bool accepted = !validation || validation();
              code = bound();
              return accepted;
          },
          parent),
      m_bound(bound) {
    refresh();
}

void LookupField::refresh() {
    setText(rightTrimmed(m_bound()));
}

} // namespace tandoril::lookups
