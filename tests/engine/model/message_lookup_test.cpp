/*
 * Tests how message texts are looked up and formatted. SetUp points the lookup at a temporary
 * language file; LookupMessage and LookupMessageInSection return the file's text, or the Spanish
 * default when the key is missing or empty, and copy it into a caller's char array. FormatMessage
 * fills placeholders, but uses the language text only when its placeholders agree with the
 * default's. Shared titles and day names are reloaded from the current file. The tests also cover
 * the registry of MessageKey objects and StripAccents.
 */
#include "engine/model/message_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/model/engine_state.h"
#include "platform/code_page.h"
#include "platform/user_interface.h"
#include "support/temp_folder.h"

namespace {

const MessageKey STestFaltan("STestFaltan", "Faltan %d sesiones de %s");
// The registry test expects a single ("Otros", "STestFaltan") entry despite both objects, so the
// two-argument form files a key under "Otros".
const MessageKey STestFaltanOtraVez("STestFaltan", "Faltan %d sesiones de %s");  // the same key used twice
const MessageKey STestPlantilla("TestPlantillas", "STestClave", "Texto de plantilla");

class MessageLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Lengths are chosen against the limits: SLarga's 600 exceeds the 499 a buffer keeps,
    // SCortada's 498 letters put its "%d" across that cut, SAtencion's 60 exceeds a title's 49 and
    // SMartes's 25 exceeds a day name's 20.
    std::string file =
        "[Otros]\r\n"
        "SLinea=Primera\\nSegunda\r\n"
        "SVacia=\r\n"
        "SLarga=" + std::string(600, 'x') + "\r\n"
        "SFinal=termina en \\\r\n"
        "STestFaltan=Quedan %d sesiones de %s\r\n"
        "SMalOrden=Quedan %s sesiones de %d\r\n"
        "SDeMas=Quedan %d sesiones de %s en %d\r\n"
        "SPeligro=%n%s%d\r\n"
        "SCortada=" + std::string(498, 'y') + "%d\r\n"
        "SPorCiento=%d%% hecho\r\n"
        "SAtencion=" + std::string(60, 'A') + "\r\n"
        "SAdvertencia=Warning\r\n"
        "SLunes=Monday\r\n"
        "SMartes=" + std::string(25, 'T') + "\r\n"
        "SMiercoles=\r\n"
        "[TestPlantillas]\r\n"
        "STestClave=Template text\r\n";
    SetLanguageFile(folder_.Write("ingles.IDI", file));
  }
  void TearDown() override {
    // Without the reset and reload, titles read from this file would stay in the shared globals
    // for later tests.
    SetLanguageFile("");
    ReloadSharedTitles();
  }

  TempFolder folder_;
};

}  // namespace

TEST(MessageLookupWithoutFile, GivesTheSpanishDefault) {
  SetLanguageFile("");
  const std::string text = LookupMessage("SNoHayAsig", "No hay asignaturas para colocar.", MessageBuffer);
  EXPECT_EQ(text, "No hay asignaturas para colocar.");
  EXPECT_STREQ(MessageBuffer, "No hay asignaturas para colocar.");
  EXPECT_EQ(MessageText(STestFaltan), "Faltan %d sesiones de %s");
  EXPECT_EQ(FormatMessage(STestFaltan, 3, "MAT"), "Faltan 3 sesiones de MAT");
}

TEST_F(MessageLookupTest, ReadsTheLanguageFileAndFallsBack) {
  std::string text = LookupMessage("SLinea", "Uno\\nDos", MessageBuffer);
  EXPECT_EQ(text, "Primera\\nSegunda");  // the returned text keeps the two characters
  // In the copied buffer the two characters backslash and n become a space and a newline.
  EXPECT_STREQ(MessageBuffer, "Primera \nSegunda");

  EXPECT_EQ(LookupMessage("SNoHayAsig", "No hay asignaturas para colocar.", MessageBuffer),
            "No hay asignaturas para colocar.");
  // A key present with an empty value falls back like an absent one.
  EXPECT_EQ(LookupMessage("SVacia", "Por defecto", MessageBuffer), "Por defecto");
  EXPECT_STREQ(MessageBuffer, "Por defecto");

  text = LookupMessage("SLarga", "", MessageBuffer2);
  EXPECT_EQ(text.size(), 600u);
  EXPECT_EQ(std::string(MessageBuffer2), std::string(499, 'x'));

  LookupMessage("SFinal", "", MessageBuffer);
  EXPECT_STREQ(MessageBuffer, "termina en \\");

  // The copy is bounded by the array's own size: 10 chars hold the 9 characters "Primera \n" plus
  // the terminator.
  char small[10];
  LookupMessage("SLinea", "", small);
  EXPECT_STREQ(small, "Primera \n");

  EXPECT_EQ(LookupMessageInSection("TestPlantillas", "STestClave", "x", MessageBuffer), "Template text");
  // A key is found only in its own section, so the "Otros" lookup misses STestClave.
  EXPECT_EQ(LookupMessage("STestClave", "fuera de su secci\xF3n", MessageBuffer), "fuera de su secci\xF3n");
  EXPECT_EQ(MessageText(STestPlantilla), "Template text");
}

TEST_F(MessageLookupTest, FormatsOnlyTextsWithTheDefaultsPlaceholders) {
  struct Case {
    const char* key;
    const char* spanish;
    std::string expected;
  };
  // SCortada's buffer keeps its 498 letters and only the "%" of "%d", so its placeholders no
  // longer match "%d" and the default gives "3".
  const Case cases[] = {
      {"STestFaltan", "Faltan %d sesiones de %s", "Quedan 3 sesiones de MAT"},
      {"SMalOrden", "Faltan %d sesiones de %s", "Faltan 3 sesiones de MAT"},  // kinds swapped
      {"SDeMas", "Faltan %d sesiones de %s", "Faltan 3 sesiones de MAT"},     // one too many
      {"SPeligro", "Faltan %d sesiones de %s", "Faltan 3 sesiones de MAT"},   // %n is never filled
      {"SCortada", "%d", "3"},                                                // cut inside its placeholder
      {"SNada", "Faltan %d sesiones de %s", "Faltan 3 sesiones de MAT"},
  };
  for (const Case& c : cases) {
    LookupMessage(c.key, c.spanish, MessageBuffer);
    // The first argument is the looked-up text, the second the default whose placeholders it must
    // match.
    EXPECT_EQ(FormatMessage(MessageBuffer, c.spanish, 3, "MAT"), c.expected) << c.key;
  }
  EXPECT_EQ(FormatMessage(STestFaltan, 12, std::string("LEN")), "Quedan 12 sesiones de LEN");

  LookupMessage("SPorCiento", "%d%% terminado", MessageBuffer);
  // "%%" is no placeholder, so both texts hold one "%d" and the English one is used.
  EXPECT_EQ(FormatMessage(MessageBuffer, "%d%% terminado", 40), "40% hecho");
}

TEST(MessageFormat, ConvertsArgumentsToTheirPlaceholders) {
  EXPECT_EQ(FormatMessage("Hora %2.1f", "Hora %2.1f", 3), "Hora 3.0");      // an integer for a real
  EXPECT_EQ(FormatMessage("D\xED" "a %d", "D\xED" "a %d", 2.7), "D\xED" "a 2");      // a real for an integer
  EXPECT_EQ(FormatMessage("L\xEDnea %02d", "L\xEDnea %02d", "7"), "L\xEDnea  7");  // a text keeps its width
  EXPECT_EQ(FormatMessage("%s y %s", "%s y %s", "uno"), "uno y ");          // a missing argument is empty
  EXPECT_EQ(FormatMessage("%03d|%-4s|%c", "%03d|%-4s|%c", 5, "ab", 'z'), "005|ab  |z");
  EXPECT_EQ(FormatMessage("Uno\\nDos %d", "Uno\\nDos %d", 1), "Uno \nDos 1");
  // A width a language text could abuse is refused.
  EXPECT_EQ(FormatMessage("%999999d", "%d", 1), "1");
}

TEST_F(MessageLookupTest, TitlesAndLowMemory) {
  ReloadSharedTitles();
  // AttentionTitle is cut to 49 characters; WarningTitle and InformationTitle show the file's
  // value and the default for a key the file lacks.
  EXPECT_EQ(AttentionTitle, std::string(49, 'A'));  // a title holds 49 characters
  EXPECT_EQ(WarningTitle, "Warning");
  EXPECT_EQ(InformationTitle, "Informaci\xF3n");

  ReloadDayNames();
  EXPECT_STREQ(DayNames[0], "Monday");
  EXPECT_EQ(std::string(DayNames[1]), std::string(20, 'T'));  // a day name holds 20 characters
  EXPECT_STREQ(DayNames[2], "Miercoles");                      // present but empty gives the default
  EXPECT_STREQ(DayNames[6], "Domingo");

  SetLanguageFile("");
  ReloadSharedTitles();
  EXPECT_EQ(AttentionTitle, "Atenci\xF3n");
  ReloadDayNames();
  EXPECT_STREQ(DayNames[0], "Lunes");

  platform::ScriptedUserInterface ui;
  // The interface is restored before the assertions so a failed ASSERT cannot leave it installed.
  platform::SetUserInterface(&ui);
  ShowLowMemory("EN APILA");
  platform::SetUserInterface(nullptr);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].title, "Atenci\xF3n");
  // ShowLowMemory appends its argument to the low-memory text, after a space.
  EXPECT_EQ(ui.Messages()[0].text, "MEMORIA INSUFICIENTE EN APILA");
  EXPECT_EQ(ui.Messages()[0].icon, platform::MessageIcon::Exclamation);
  EXPECT_EQ(ui.Messages()[0].buttons, platform::MessageButtons::Ok);
}

TEST(MessageKeys, EveryKeyIsListedOnce) {
  const std::vector<const MessageKey*> keys = AllMessageKeys();
  const auto count = [&](std::string_view section, std::string_view key) {
    return std::count_if(keys.begin(), keys.end(), [&](const MessageKey* k) {
      return k->Section == section && k->Key == key;
    });
  };
  EXPECT_EQ(count("Otros", "STestFaltan"), 1);
  EXPECT_EQ(count("TestPlantillas", "STestClave"), 1);
  EXPECT_EQ(count("Otros", "SMemoriaInsuf"), 1);
  EXPECT_EQ(count("Otros", "SAtencion"), 1);
  // Keys are ordered by section compared in lower case under code page 1252.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](const MessageKey* a, const MessageKey* b) {
    return platform::ToLowerCp1252(a->Section) < platform::ToLowerCp1252(b->Section);
  }));

  // A key that goes away leaves the list.
  {
    // A MessageKey joins the list while it exists and leaves it when destroyed.
    const MessageKey local("STestPasajera", "Pasajera");
    EXPECT_EQ(AllMessageKeys().size(), keys.size() + 1);
  }
  EXPECT_EQ(AllMessageKeys().size(), keys.size());
}

TEST(StripAccents, PlainsLettersAndSymbols) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"\xF1", "n"},                          // ñ
      {"\xE9", "e"},                          // é
      {"\xBA\xBF", "--"},                     // º ¿
      {"Espa\xF1" "a 2024_v1.dat", "Espana 2024_v1.dat"},
      {"\xC1\xCB\xCE\xD2\xDC\xC7", "AEIOUC"},  // Á Ë Î Ò Ü Ç
      {"a/b(c)=\x80", "a-b-c---"},            // € too
  };
  // Accented letters become their plain letter; "/", "(", ")", "=" and the symbols listed become
  // "-", while digits, "_", "." and spaces stay.
  for (const Case& c : cases) EXPECT_EQ(StripAccents(c.text), c.expected) << c.text;
  // The result is cut to 99 characters.
  EXPECT_EQ(StripAccents(std::string(150, 'z')).size(), 99u);
}
