#include "reports/report_preview.h"

#include <QAction>
#include <QFileDialog>
#include <QToolBar>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "reports/report_renderer.h"

namespace report {

namespace {

const MessageKey SExportarPDF("SExportarPDF", "Exportar a PDF");
const MessageKey SNoSePuedeEscribirPDF("SNoSePuedeEscribirPDF", "No se ha podido escribir el archivo %s.");

}  // namespace

std::unique_ptr<QPrinter> MakeReportPrinter(const ReportDocument& document) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setFullPage(true);
  printer->setPageLayout(PageLayoutOf(document.Setup));
  printer->setDocName(platform::ToQString(document.Title));
  return printer;
}

ReportPreview::ReportPreview(ReportDocument document, QPrinter* printer, QWidget* parent)
    : QPrintPreviewDialog(printer, parent), document_(std::move(document)) {
  setWindowTitle(platform::ToQString(document_.Title));
  connect(this, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* printer) { RenderDocument(document_, *printer); });
  export_ = new QAction(platform::ToQString(MessageText(SExportarPDF)), this);
  export_->setObjectName(QStringLiteral("ExportarPDF"));
  connect(export_, &QAction::triggered, this, [this] { AskAndExport(); });
  if (QToolBar* bar = findChild<QToolBar*>()) {
    bar->addSeparator();
    bar->addAction(export_);
  }
}

bool ReportPreview::ExportPdf(const QString& path) {
  std::string name;
  if (!platform::FromQString(path, name)) name = path.toStdString();
  if (WritePdf(document_, path.toStdString())) return true;
  platform::UI().ShowMessage(AttentionTitle, FormatMessage(SNoSePuedeEscribirPDF, name), platform::MessageIcon::Stop,
                             platform::MessageButtons::Ok);
  return false;
}

void ReportPreview::AskAndExport() {
  QString path = QFileDialog::getSaveFileName(this, export_->text(), QString(), QStringLiteral("PDF (*.pdf)"));
  if (path.isEmpty()) return;
  if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
  ExportPdf(path);
}

void PreviewModal(ReportDocument document, QWidget* parent) {
  if (document.Pages.empty()) return;
  const std::unique_ptr<QPrinter> printer = MakeReportPrinter(document);
  ReportPreview preview(std::move(document), printer.get(), parent);
  preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
  preview.exec();
}

}  // namespace report
