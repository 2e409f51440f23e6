/*
 * Tests that a form takes its texts from the open language file when it is created, looking each
 * component up by name in the form's section, and that without a file it keeps its design texts,
 * which can then be written out as a language file. FormPrueba builds one component of each kind
 * along with the edge cases: an unnamed label, a label with no design text, a tool button and a
 * nested FormInterior. Before each test the fixture points the start folder at a temporary folder
 * and sets the language name to "prueba", and it clears both afterwards.
 */
#include "widgets/form_translation.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "storage/language_files.h"
#include "storage/settings_file.h"
#include "support/temp_folder.h"
#include "support/ui/ui_harness.h"
#include "widgets/fixed_texts.h"
#include "widgets/form_base.h"

namespace {

// A form nested in another: it has its own section.
class FormInterior : public Form<QWidget> {
 public:
  explicit FormInterior(QWidget* owner) : Form(owner, "FormInterior", nullptr) {
    // This label's key is in both [prueba] and [Interior] in the first test, yet it stays
    // "Interior" until TranslateForm is called on this form.
    Named<QLabel>(this, "LInterior", "Interior");
  }
};

// One component of every kind, and the cases around them.
class FormPrueba : public Form<QDialog> {
 public:
  // Without a file, "Prueba" is the window title and also the section that FormTexts reports for
  // every text.
  explicit FormPrueba(QWidget* owner = nullptr) : Form(owner, "FormPrueba", "Prueba") {
    Named<QLabel>(this, "LFalta", "Sin clave");
    Named<QLabel>(this, "LVacia", "Se vacía");
    Named<QLabel>(this, "LAcento", "Anio");
    // Having no design text, this label is left out of FormTexts and DesignText returns nothing,
    // but a file entry still translates it.
    Named<QLabel>(this, "LDatos");  // run-time text
    auto* unnamed = new QLabel(QStringLiteral("Sin nombre"), this);
    // The file's "=Cambiado" line has an empty key and must not reach this label, so the first
    // test counts exactly one "Sin nombre".
    unnamed->setObjectName(QString());
    Named<QPushButton>(this, "BOK", "&Aceptar");
    Named<QCheckBox>(this, "CBSincro", "Sincro");
    Named<QRadioButton>(this, "RBUno", "Uno");
    Named<QGroupBox>(this, "GBGrupo", "Grupo");
    auto* tabs = Named<QTabWidget>(this, "PageControl1");
    NamedTab(tabs, "TabProf", "Profesores");
    // Its text is set directly rather than through Named, and the tests expect it to stay
    // untranslated and to be missing from the generated file.
    auto* speed = Named<QToolButton>(this, "SBAbrir");
    speed->setText(QStringLiteral("Abrir"));
    auto* bar = new QMenuBar(this);
    auto* menu = Named<QMenu>(bar, "MArchivo", "&Archivo");
    menu->addAction(Named<QAction>(menu, "MAbrir", "&Abrir"));
    bar->addMenu(menu);
    // Its parent is the form, so it is destroyed with it, and LiveForm("FormInterior") then
    // returns null.
    new FormInterior(this);
  }
};

class FormTranslationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetStartFolder(folder_.Path());
    SetDefaultSettings();
    // This name is what makes PRUEBA.idi and its [prueba] section the ones read.
    SetField(Settings().LanguageName, "prueba");
  }
  void TearDown() override {
    // Clears the language file so that a later test does not keep reading a file from a folder
    // that no longer exists.
    SetLanguageFile("");
    platform::SetStartFolder("");
  }

  // Returns "<missing>" when zero or several objects share the name, so a duplicate fails the
  // comparison instead of one of them being chosen.
  QString Text(const QWidget& form, const char* name) {
    const QList<QObject*> found = form.findChildren<QObject*>(QString::fromLatin1(name));
    if (found.size() != 1) return QStringLiteral("<missing>");
    if (auto* tool = qobject_cast<QToolButton*>(found.front())) return tool->text();
    return ComponentText(found.front());
  }

  TempFolder folder_;
};

}  // namespace

TEST_F(FormTranslationTest, ReplacesTheTextsItsFileNames) {
  folder_.Write("PRUEBA.idi",
                "[prueba]\r\n"
                "formprueba=Test\r\n"
                "LVacia=\r\n"
                "LAcento=A\xF1o\r\n"
                "LDatos=Data\r\n"
                "=Cambiado\r\n"
                "bok=&OK\r\n"
                "CBSincro=Sync\r\n"
                "RBUno=One\r\n"
                "GBGrupo=Group\r\n"
                "TabProf=Teachers\r\n"
                "SBAbrir=Open\r\n"
                "MArchivo=&File\r\n"
                "MAbrir=&Open\r\n"
                "LInterior=Nested\r\n"
                "[Interior]\r\n"
                "LInterior=Inner\r\n");
  // Opens the file first, because translation happens when the form is created.
  OpenLanguageFile();
  std::unique_ptr<FormPrueba> form = CreateForm<FormPrueba>();
  EXPECT_EQ(form->windowTitle(), "Test");  // the caption's key is the form's full name
  struct Case {
    const char* name;
    QString text;
  } cases[] = {
      {"LFalta", "Sin clave"},                      // missing key: kept
      {"LVacia", ""},                               // present and empty: emptied
      {"LAcento", QString::fromUtf8("Año")},  // Windows-1252 in the file
      {"LDatos", "Data"},                           // a run-time text is translated too
      {"BOK", "&OK"},                               // key without regard to case
      {"CBSincro", "Sync"},
      {"RBUno", "One"},
      {"GBGrupo", "Group"},
      {"TabProf", "Teachers"},
      {"SBAbrir", "Abrir"},  // tool buttons are not translated
      {"MArchivo", "&File"},
      {"MAbrir", "&Open"},
      {"LInterior", "Interior"},  // a nested form translates itself
  };
  // Streaming the name labels each failure with the component it concerns.
  for (const Case& c : cases) EXPECT_EQ(Text(*form, c.name), c.text) << c.name;
  const QList<QLabel*> labels = form->findChildren<QLabel*>();
  EXPECT_EQ(std::count_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Sin nombre"; }), 1);

  auto* inner = form->findChild<QWidget*>("FormInterior");
  // Only this explicit call applies the [Interior] section; until then the nested label kept its
  // design text.
  TranslateForm(*inner);
  EXPECT_EQ(Text(*form, "LInterior"), "Inner");
  EXPECT_EQ(LiveForm("FormInterior"), inner);

  // The design texts stay what the form was made with.
  EXPECT_EQ(DesignText(form->findChild<QLabel*>("LVacia")), QString::fromUtf8("Se vacía"));
  EXPECT_FALSE(DesignText(form->findChild<QLabel*>("LDatos")));
  form.reset();
  // Destroying the outer form also destroys the nested one.
  EXPECT_EQ(LiveForm("FormInterior"), nullptr);
}

// No file is opened here, so every text stays as it was designed.
TEST_F(FormTranslationTest, WithoutAFileKeepsTheSpanishTexts) {
  std::unique_ptr<FormPrueba> form = CreateForm<FormPrueba>();
  EXPECT_EQ(form->windowTitle(), "Prueba");
  EXPECT_EQ(Text(*form, "BOK"), "&Aceptar");
  EXPECT_EQ(Text(*form, "TabProf"), "Profesores");

  // The form's texts as the generated language file writes them.
  std::vector<FixedText> texts;
  std::string problem;
  ASSERT_TRUE(FormTexts(*form, texts, problem)) << problem;
  std::vector<std::string> keys;
  for (const FixedText& text : texts) {
    EXPECT_EQ(text.Section, "Prueba");
    keys.push_back(text.Key);
  }
  // Keys come in creation order, with the form name first for the caption; the tool button, the
  // unnamed label, LDatos and the nested form's label are all absent.
  EXPECT_EQ(keys, (std::vector<std::string>{"FormPrueba", "LFalta", "LVacia", "LAcento", "BOK", "CBSincro", "RBUno",
                                            "GBGrupo", "TabProf", "MArchivo", "MAbrir"}));
  // texts[2] is LVacia, whose text is kept in the file's single-byte encoding rather than UTF-8.
  EXPECT_EQ(texts[2].Text, "Se vac\xED" "a");

  // A whole file: it reads back as the texts were made, messages included.
  std::string file;
  ASSERT_TRUE(ComposeLanguageFile({[] { return std::make_unique<FormPrueba>(); }}, file, problem)) << problem;
  const std::string path = folder_.Write("todo.IDI", file);
  // Messages go in their own [Otros] section after the form sections.
  EXPECT_NE(file.find("\r\n[Otros]\r\n"), std::string::npos);
  const platform::IniFile ini(path);
  for (const FixedText& text : texts) EXPECT_EQ(ini.Find(text.Section, text.Key), text.Text) << text.Key;
  EXPECT_EQ(ini.Find("Otros", STrabajando.Key), STrabajando.Spanish);  // blanks at an end survive
  EXPECT_FALSE(ini.Find("Prueba", "SBAbrir"));
  EXPECT_FALSE(ini.Find("Prueba", "LDatos"));

  // A text that cannot stand in a language file stops the generator.
  const auto broken = [] {
    auto form = std::make_unique<FormPrueba>();
    Named<QLabel>(form.get(), "LRota", "dos\nlíneas");
    return form;
  };
  // A line break inside a text makes composing fail, and the reported problem names the component.
  EXPECT_FALSE(ComposeLanguageFile({broken}, file, problem));
  EXPECT_NE(problem.find("LRota"), std::string::npos);
}
