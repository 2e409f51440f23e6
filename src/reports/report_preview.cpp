/*
 * Shows a finished report in Qt's print preview, from which the user can print it or save it as a
 * PDF. PreviewModal answers an empty document with a message. Otherwise it builds a
 * high-resolution, full-page printer set to the document's paper, puts a ReportPreview over it,
 * sizes the preview to the screen and runs it modally. The preview keeps the document and redraws
 * it through RenderDocument each time Qt asks for pages. It adds an export action to the first
 * toolbar found, and adds a wrapped notice label when the document has a notice. Export asks for a
 * path, adds a missing .pdf suffix and reports failures with errno's reason.
 */
#include "reports/report_preview.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <algorithm>
#include <cerrno>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "reports/report_renderer.h"
#include "storage/file_messages.h"
#include "storage/open_data_set.h"
#include "storage/settings_file.h"
#include "widgets/file_dialog.h"

namespace report {

namespace {

const MessageKey SExportarPDF("SExportarPDF", "Exportar a PDF");
const MessageKey SNoSePuedeEscribirPDF("SNoSePuedeEscribirPDF", "No se ha podido escribir el archivo %s.");
const MessageKey SNadaQueImprimir("SNadaQueImprimir", "%s: no hay nada que imprimir.");

}  // namespace

void SayNothingToPrint(const std::string& title) {
  platform::UI().ShowMessage(InformationTitle, FormatMessage(SNadaQueImprimir, title),
                             platform::MessageIcon::Information, platform::MessageButtons::Ok);
}

std::unique_ptr<QPrinter> MakeReportPrinter(const ReportDocument& document) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // Full-page mode puts the drawing origin at the paper's corner, which matches the zero margins
  // of the page layout set next.
  printer->setFullPage(true);
  printer->setPageLayout(PageLayoutOf(document.Setup));
  printer->setDocName(platform::ToQString(document.Title));
  return printer;
}

ReportPreview::ReportPreview(ReportDocument document, QPrinter* printer, QWidget* parent)
    : QPrintPreviewDialog(printer, parent), document_(std::move(document)) {
  setWindowTitle(platform::ToQString(document_.Title));
  // Qt emits paintRequested whenever the preview needs its pages again, so the document is kept as
  // a member and redrawn each time on the printer Qt passes in.
  connect(this, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* printer) { RenderDocument(document_, *printer); });
  export_ = new QAction(platform::ToQString(MessageText(SExportarPDF)), this);
  export_->setObjectName(QStringLiteral("ExportarPDF"));
  connect(export_, &QAction::triggered, this, [this] { AskAndExport(); });
  // When no toolbar is found, the action still exists and ExportAction still returns it, but
  // nothing shows it.
  if (QToolBar* bar = findChild<QToolBar*>()) {
    bar->addSeparator();
    bar->addAction(export_);
  }
  // What the pages leave out (the columns the paper cuts) is said in a line
  // of its own below the pages, where no narrow window hides it.
  if (!document_.Notice.empty()) {
    notice_ = new QLabel(this);
    notice_->setTextFormat(Qt::PlainText);
    notice_->setText(platform::ToQString(document_.Notice));
    notice_->setObjectName(QStringLiteral("LAviso"));
    notice_->setWordWrap(true);
    notice_->setStyleSheet(QStringLiteral("color: #a00000; padding: 2px 8px;"));
    // Index 1 places the label right after the first item of the dialog's box layout.
    if (auto* column = qobject_cast<QBoxLayout*>(layout())) column->insertWidget(1, notice_);
  }
}

bool ReportPreview::ExportPdf(const std::string& path) {
  if (WritePdf(document_, path)) return true;
  const std::string name = storage::ShownPath(path);
  // The reason is appended after the message that names the file.
  const std::string reason = storage::FailureReason(errno);
  platform::UI().ShowMessage(AttentionTitle, FormatMessage(SNoSePuedeEscribirPDF, name) + reason,
                             platform::MessageIcon::Stop, platform::MessageButtons::Ok);
  return false;
}

void ReportPreview::AskAndExport() {
  FileDialog::Options options;
  options.Kind = FileDialog::Purpose::Save;
  options.Title = export_->text();
  // Offered beside the open data set, named after the report.
  options.Folder = DataFileFolder.empty() ? Settings().LastDataFolder : DataFileFolder;
  std::string name = platform::Cp1252ToUtf8(document_.Title);
  std::replace(name.begin(), name.end(), '/', '-');  // a title's "1º/2º" names no folder
  options.FileName = name + ".pdf";
  options.FilterText = QStringLiteral("PDF (*.pdf)");
  options.Pattern = "*.pdf";
  // Whatever is typed is written as a PDF.
  options.Completed = [](const std::string& path) {
    // The suffix test ignores case, so "Horario.PDF" is kept as typed and "Horario" becomes
    // "Horario.pdf".
    const bool pdf = path.size() >= 4 && platform::SameNameNoCase(path.substr(path.size() - 4), ".pdf");
    return pdf ? path : path + ".pdf";
  };
  // The result is not needed here, because ExportPdf has already told the user about any failure.
  if (const std::optional<std::string> path = FileDialog::Run(this, std::move(options))) (void)ExportPdf(*path);
}

void PreviewModal(ReportDocument document, QWidget* parent) {
  if (document.Pages.empty()) {
    SayNothingToPrint(document.Title);
    return;
  }
  // The printer is declared before the preview, so it is destroyed after it, as ReportPreview
  // requires.
  const std::unique_ptr<QPrinter> printer = MakeReportPrinter(document);
  ReportPreview preview(std::move(document), printer.get(), parent);
  // The screen's size as well, for a desktop that does not maximise.
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen) preview.setGeometry(screen->availableGeometry());
  preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
  preview.exec();
}

}  // namespace report
