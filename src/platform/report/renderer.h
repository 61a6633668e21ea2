#pragma once

#include "platform/report/document.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace tandoril::report {

// The one painter of laid-out reports: the preview's pages, the printer and the PDF file.

// Paints a page on any device: `pixelsPerMm` device pixels per millimetre, the paper's top left corner at
// `origin`. `highlights` (millimetres on the page) are shaded first: the preview's search hits.
void paintPage(QPainter& painter, const Document& document, int page, double pixelsPerMm, QPointF origin = {},
               const std::vector<QRectF>& highlights = {});

// Sets a printer or PDF writer to the document's paper and orientation, without margins: the document
// places everything from the paper's corner.
void setUpDevice(QPagedPaintDevice& device, const Document& document);

// Paints the pages from `first` to `last` (0-based; -1: the last page) one page after another, 1:1 on a
// device set up by setUpDevice; a device page too small for the document's page (the user chose another
// paper or orientation) gets the page scaled down to fit whole. False when the device cannot be painted on.
bool paintDocument(const Document& document, QPagedPaintDevice& device, int first = 0, int last = -1);

// Writes the document as a PDF file. The file appears whole or not at all; on failure `error` says why in
// Spanish, naming the file.
bool writePdf(const Document& document, const QString& path, QString* error = nullptr);

} // namespace tandoril::report
