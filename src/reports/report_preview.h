// The preview of a report: the standard print preview, maximised and
// modal, on a printer set to the report's paper, from which the user
// prints the pages or exports them to a PDF file ("Exportar a PDF").
// The pages are laid out for the paper chosen before the preview; a paper
// chosen in the preview's own page set-up changes the printer's sheet, not
// the layout.
#pragma once

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <memory>
#include <string>

#include "reports/rules/report_document.h"

class QAction;
class QLabel;

namespace report {

// A printer set to the report's paper, drawing from the paper's corner.
std::unique_ptr<QPrinter> MakeReportPrinter(const ReportDocument& document);

class ReportPreview : public QPrintPreviewDialog {
 public:
  // The printer (MakeReportPrinter) must outlive the dialog.
  ReportPreview(ReportDocument document, QPrinter* printer, QWidget* parent);

  const ReportDocument& Document() const { return document_; }
  // The tool-bar command "Exportar a PDF" (objectName "ExportarPDF").
  QAction* ExportAction() const { return export_; }
  // The line of the document's notice ("LAviso"); none without one.
  QLabel* Notice() const { return notice_; }
  // Writes the pages to the file; tells the user when it cannot.
  bool ExportPdf(const std::string& path);

 private:
  void AskAndExport();

  ReportDocument document_;
  QAction* export_ = nullptr;
  QLabel* notice_ = nullptr;
};

// Tells the user that the report of that title has nothing to print.
void SayNothingToPrint(const std::string& title);

// Shows the report's preview modally (PreviewModal); for a report without
// pages it says there is nothing to print instead.
void PreviewModal(ReportDocument document, QWidget* parent);

}  // namespace report
