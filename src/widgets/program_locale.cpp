#include "widgets/program_locale.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QTranslator>
#include <utility>

namespace {

// The columns of Qt's file list.
enum FileColumn { kName, kSize, kType, kDate };

// Qt's file list as it is, but for the columns Qt writes in the system's
// language.
class SpanishFileList : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const QVariant shown = QIdentityProxyModel::data(index, role);
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid()) return shown;
    const QFileInfo info = files->fileInfo(mapToSource(index));
    switch (index.column()) {
      case kSize: return info.isDir() ? shown : QVariant(ProgramLocale().formattedDataSize(info.size()));
      case kType: return TypeName(shown.toString());
      case kDate: return ProgramLocale().toString(info.lastModified(), QLocale::ShortFormat);
      default: return shown;
    }
  }

 private:
  // The kinds Qt names itself; Qt's Spanish catalogue lacks them under the
  // name Qt looks them up by. A file's kind (its type's description) already
  // follows the program's locale.
  static QString TypeName(const QString& shown) {
    static const std::pair<const char*, const char*> names[] = {
        {"Folder", "Carpeta"}, {"Drive", "Unidad"}, {"Shortcut", "Acceso directo"}, {"Unknown", "Desconocido"}};
    for (const auto& [english, spanish] : names) {
      if (shown == QLatin1String(english)) return QString::fromUtf8(spanish);
    }
    return shown;
  }
};

}  // namespace

QLocale ProgramLocale() { return QLocale(QLocale::Spanish, QLocale::Spain); }

void UseProgramLanguage(QCoreApplication& app) {
  QLocale::setDefault(ProgramLocale());
  // Where this Qt was built to look, then where Debian's packages install
  // them for the system's Qt.
  const QString folders[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                             QStringLiteral("/usr/share/qt6/translations")};
  auto* translator = new QTranslator(&app);
  for (const QString& folder : folders) {
    if (translator->load(QStringLiteral("qtbase_es"), folder)) {
      app.installTranslator(translator);
      return;
    }
  }
  delete translator;
}

void SpeakProgramLanguage(QFileDialog& dialog) {
  // The desktop's own dialog speaks the system's language.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setProxyModel(new SpanishFileList(&dialog));
}
