#include "widgets/program_locale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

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
