// The generated Castellano.IDI against the program itself: every form's
// translatable components named, once, and in the file with their design
// texts; every message key in the file with its Spanish text; and every
// label of every form showing its text as plain text.
#include "form_catalogue.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/model/message_lookup.h"
#include "engine/model/timetable_model.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/qt/qt_text.h"
#include "storage/data_module.h"
#include "storage/language_files.h"
#include "storage/settings_file.h"
#include "support/temp_folder.h"
#include "widgets/form_base.h"
#include "widgets/form_translation.h"
#include "widgets/screen_fit.h"

namespace {

class LanguageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetStartFolder(folder_.Path());
    dataModule_ = std::make_unique<TDataMod>();
    SetDefaultSettings();
    if (!Model().Allocated()) {
      ASSERT_EQ(Model().AllocateModel(), 1);
    }
  }
  void TearDown() override {
    dataModule_.reset();
    platform::SetStartFolder("");
  }

  TempFolder folder_;
  std::unique_ptr<TDataMod> dataModule_;
  const platform::IniFile file_{ZEDAVOZI_LANGUAGE_FILE};
};

// The same forms, for what they look like rather than what they say.
using FormCatalogueTest = LanguageFileTest;

bool InScrollArea(const QWidget* widget, const QWidget* window) {
  for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
    if (qobject_cast<const QAbstractScrollArea*>(up)) return true;
  }
  return false;
}

}  // namespace

TEST_F(LanguageFileTest, HoldsEveryFormsTexts) {
  ASSERT_TRUE(platform::FileExists(ZEDAVOZI_LANGUAGE_FILE));
  std::map<std::string, std::set<std::string>> keysOfSection;  // names seen, upper-cased
  for (const FormFactory& make : AllForms()) {
    const std::unique_ptr<QWidget> form = make();
    const std::string formName = form->objectName().toStdString();
    const std::string section = FormSection(formName);
    ASSERT_FALSE(section.empty()) << "a form without a name";
    const auto check = [&](const QObject& component, const std::string& where) {
      const std::string name = component.objectName().toStdString();
      EXPECT_FALSE(name.empty()) << where << ": a translatable component without a name, showing \""
                                 << ComponentText(&component).toStdString() << "\"";
      if (name.empty()) return;
      EXPECT_TRUE(IsRegistered(&component)) << where << name << " was not made through Named";
      EXPECT_TRUE(keysOfSection[section].insert(platform::ToUpperCp1252(name)).second)
          << where << name << ": a second component of that name in section " << section;
      if (const std::optional<QString> design = DesignText(&component)) {
        std::string text;
        ASSERT_TRUE(platform::FromQString(*design, text)) << where << name;
        EXPECT_EQ(file_.Find(section, name), text) << where << name << " in section " << section;
      }
    };
    check(*form, formName + ": ");
    for (const QObject* component : TranslatableComponents(*form)) check(*component, formName + ": ");
  }
}

namespace {

// The message keys the design names, spelled out here rather than taken from
// the program's registries, so that a key nobody registered is missed.
const char* const kMessageKeys[] = {
    "SAdvertencia", "SADVERTENCIAS", "SAEsaHora", "SAlternas", "SArchivActModif", "SAsig", "SAsigDesc",
    "SAsigExist", "SAsigMismaAulaDistProf", "SAsigUsada", "SAsigXSinAula", "SAtencion", "SAterNoCumple", "SAula",
    "SAulaDesc", "SAulaXOcup", "SCambioEdifGrup", "SCambioEdifProf", "SConex", "SConexiones", "SCortesAcumulados",
    "SCursoExist", "SDemasAsigConect", "SDestino", "SElimTexto", "SErrAsig", "SErrGrup", "SErrores", "SEscriAsig",
    "SExtension", "SFinal", "SFlexible", "Sgenerando", "SGrup", "SGuardaAnonimo", "SHacerComprob",
    "SHayTextosLibres", "SHora", "SHorario", "SImposibleAbrir", "SImposibleCambios", "SImposibleColocar",
    "SIncluirListAsig", "SInformacion", "SLimTextLib", "SListaAulas", "SListaGrup", "SListaNomAsig", "SListaProf",
    "SLunes", "SMasHosrasProf", "SMemInsufRegen", "SMemoriaInsuf", "SNAsigPermit", "SNecDespl", "SNHorClaMayorAula",
    "SNHorClaMayorGrup", "SNHorClaMayorProf", "SNo", "SNoCabeSes", "SNoHayAsig", "SNoHaySoluc", "SNoPuedoColoc",
    "SNoPuedoMover", "SNoSesEdit", "SNoSufProfes", "SNum", "SNumDiasInsuf", "SNumHueInsuf", "SObl", "SOrganizando",
    "SOrigen", "SParaPoner", "SPrincipio", "SProf", "SProfDesc", "SPuedeIntentar", "SQuitadoSes", "SRegenerando",
    "SRepasando1", "SRepasando2", "SSes", "SSesDesc", "SSesEditColoc", "SSesEditnoColoc", "SSesNoExiste", "SSi",
    "SSinColocar", "SSobreCorte", "SSolucActModif", "SSolucEliminada", "STengaEnCuenta", "STexto", "STip",
    "STodasColoc", "STrabajando", "STutor", "SYaExiste",
    // The list reports' titles and words.
    "SListaInciden", "SListaErrores", "SListaAsig", "SListaAsigProf", "SRecPref", "SAsigProfGrup", "SGrupProfAsig",
    "SAsigGrupProf", "SProfGrupAsig", "SGrupAsigProf", "SProfAsigGrup", "SSesSinColoc", "SSesColocadas",
    "SSesReasig", "SSesMarcadas", "SSesFijadas", "SSesNoPref", "SSesNoProhib", "SSesNoAlter", "SInfoProf",
    "SProfDisp", "SAulasDisp", "SConexionFlex", "SConexion", "SActiv", "SAlum", "SHoras", "SCon", "SFlex", "SNiv",
    "SCurso", "SAbrevLarga", "SDia", "SSesiones", "STipo", "SNivel", "SEdif", "SReasig", "SColAdvertencias",
};

// Keys of windows still to come, by the form that shows them: required once
// that form is one of the program's.
struct KeyOfAForm {
  const char* Form;
  const char* Section;
  const char* Key;
};
const KeyOfAForm kKeysOfForms[] = {
    {"FormNube", "Otros", "SSalvarEnNube"},        {"FormNube", "Otros", "SAbrirDesdeNube"},
    {"FormNube", "Otros", "SEstaSeguro"},          {"FormNube", "Otros", "SFecha"},
    {"FormNube", "Otros", "SMaxArchivosNube"},     {"FormNube", "Otros", "SNoConectaNube"},
    {"FormBuscar", "Otros", "SFinalLista"},        {"FormEditarSesion1", "Otros", "SSesAct"},
    {"FormEditarSesion1", "Otros", "SSesActDisg"}, {"FormEditarSesion1", "Otros", "SAulaReasig"},
    {"FormEditarSesion1", "Otros", "SGrupReasig"}, {"FormEditarSesion1", "Otros", "SProfReasig"},
    {"FormEditarSesion1", "Otros", "SGrupDesc"},   {"FormIntercambiar", "Otros", "SDatosImcompl"},
    {"FormIntercambiar", "Otros", "SMismoProf"},   {"FormIntercambiar", "Otros", "SPrimAsig1"},
    {"FormIntercambiar", "Otros", "SPrimAsig2"},   {"FormDistriConex", "Otros", "SColorConexHor"},
    {"FormDistriConex", "Otros", "SHaySesColocEnConex"},
    {"FormAsistenteImportarDatos", "Otros", "SImportando"},
    {"FormExportarTemvoControl", "Otros", "SMarca"},
    {"FormSelecImprimir", "SelecImprimir", "BDepartamento"},
};

}  // namespace

TEST_F(LanguageFileTest, HoldsTheKeysTheDesignNames) {
  for (const char* key : kMessageKeys) EXPECT_TRUE(file_.ValueExists("Otros", key)) << key;
  // The department label of the teachers' data, which the timetable print
  // reads for its header.
  EXPECT_TRUE(file_.ValueExists("Datos", "LDeparProf"));
  // The words of the grids' and lists' titles keep their point; the status
  // lines that also use them have words of their own only without a file.
  for (const auto& [key, text] : {std::pair{"SAsig", "Asig."}, std::pair{"SGrup", "Grup."}, std::pair{"SProf", "Prof."}}) {
    EXPECT_EQ(file_.Find("Otros", key), text) << key;
  }

  std::set<std::string> forms;
  for (const FormFactory& make : AllForms()) forms.insert(make()->objectName().toStdString());
  for (const KeyOfAForm& key : kKeysOfForms) {
    if (forms.contains(key.Form)) {
      EXPECT_TRUE(file_.ValueExists(key.Section, key.Key)) << key.Form << ": " << key.Key;
    }
  }
}

TEST_F(LanguageFileTest, HoldsEveryMessage) {
  for (const MessageKey* key : AllMessageKeys()) {
    std::string text;
    for (const char* c = key->Spanish; *c; ++c) text += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    EXPECT_EQ(file_.Find(key->Section, key->Key), text) << key->Section << "/" << key->Key;
  }
  // Keys of every room, also of code this program does not link.
  for (const char* key : {"SAtencion", "SNoHayAsig", "Sgenerando", "SImposibleAbrir", "SHorario", "SCaracterNoValido",
                          "SArchivActModif", "SLunes"}) {
    EXPECT_TRUE(file_.ValueExists("Otros", key)) << key;
  }
  // Windows-1252 lines, each ended by CRLF.
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(ZEDAVOZI_LANGUAGE_FILE, bytes));
  EXPECT_TRUE(bytes.starts_with("["));
  EXPECT_TRUE(bytes.ends_with("\r\n"));
  for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
    ASSERT_GT(at, 0u);
    ASSERT_EQ(bytes[at - 1], '\r') << "a line end without CR at byte " << at;
  }
  EXPECT_NE(bytes.find("SLunes=Lunes\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("LHorario=Horario:\r\n"), std::string::npos);
}

// Labels show names and texts from files and servers: "<img src=x>" in a
// name is shown as it is, never as markup.
TEST_F(LanguageFileTest, EveryLabelShowsPlainText) {
  for (const FormFactory& make : AllForms()) {
    const std::unique_ptr<QWidget> form = make();
    for (const QLabel* label : form->findChildren<QLabel*>()) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText)
          << form->objectName().toStdString() << "." << label->objectName().toStdString();
    }
  }
}

// A screen smaller than any the dialogs were laid out for (1024x768 at
// 150 %; 1920x1080 at 200 % is 960x540 less its task bar): every dialog fits
// it, frame and all; the buttons that do not scroll with the contents are in
// the dialog's own rectangle, and every button is wide enough for its whole
// caption.
TEST_F(FormCatalogueTest, EveryDialogFitsASmallScreen) {
  const QRect area(0, 0, 640, 400);
  for (const FormFactory& make : AllForms()) {
    const std::unique_ptr<QWidget> form = make();
    if (!qobject_cast<QDialog*>(form.get())) continue;
    const std::string name = form->objectName().toStdString();
    form->show();
    ScreenFit::FitToArea(*form, area);
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(form->frameGeometry()))
        << name << " at " << form->x() << "," << form->y() << ", " << form->width() << "x" << form->height();
    for (const QPushButton* button : form->findChildren<QPushButton*>()) {
      if (!button->isVisibleTo(form.get())) continue;
      const std::string where = name + "." + button->objectName().toStdString();
      const QString caption = QString(button->text()).remove(QLatin1Char('&'));
      EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(caption)) << where;
      if (InScrollArea(button, form.get())) continue;
      EXPECT_TRUE(form->rect().contains(QRect(button->mapTo(form.get(), QPoint()), button->size()))) << where;
    }
    form->hide();
  }
}
