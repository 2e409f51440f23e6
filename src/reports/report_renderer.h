// The renderer of the page model: one painter for the preview, a printer
// and a PDF. The painter is scaled from the device's resolution to report
// pixels, so that the pages come out alike on every device.
#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <string>

#include "reports/rules/report_document.h"

class QPagedPaintDevice;
class QFont;
class QPainter;
class QPrinter;

namespace report {

// The page layout of the paper: the size in millimetres without margins
// (the report draws its own), a paper wider than high as the landscape
// orientation of the same size, as printers expect it.
QPageLayout PageLayoutOf(const PageSetup& setup);

// Draws one page with the painter in report pixels (origin at the paper's
// top left corner).
void RenderPage(QPainter& painter, const ReportPage& page);

// Draws the pages on a device whose painting starts at the paper's corner
// (a full-page printer, a PDF writer without margins); a printer's chosen
// page ranges are kept.
void RenderDocument(const ReportDocument& document, QPagedPaintDevice& device);

// The document as a PDF file's bytes; empty when it has no page.
QByteArray PdfBytes(const ReportDocument& document);

// Writes the document as a PDF file, replacing an existing one only once
// the new one is complete. False when it has no page (errno ENODATA) or
// the file cannot be written (errno says why).
[[nodiscard]] bool WritePdf(const ReportDocument& document, const std::string& path);

}  // namespace report
