// The attendance export's file and requests without a server: the XML as an
// independent reader sees it (the teachers sent, their lines, the placed
// sessions with their day, hour and length, markup and the characters
// Windows-1252 places apart from ISO-8859-1), the queries escaped, and the
// service's identifier taken only when it is digits.
#include "exchange/rules/attendance_export.h"

#include <gtest/gtest.h>

#include "bench/model_building.h"
#include "engine/model/text_utilities.h"
#include "exchange/exchange_fixture.h"
#include "support/xmllint.h"

namespace {

using exchange::AttendanceLine;
using exchange::AttendanceTeacher;

// A week of 5 days of 6 hours; P1 and P2 teach MAT to 1A in A1.
class AttendanceXmlTest : public exchange_test::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    TimetableModel& model = Model();
    model.Parameters.DaysPerWeek = 5;
    model.Parameters.HoursPerDay = 6;
    mat_ = AddSubjectName("MAT");
    SetField(model.SubjectNames[mat_].NOMBRE, "Matem\xE1ticas");
    group_ = AddGroup("1A");
    p1_ = AddEntity(EntityTable::Teachers, "P1");
    p2_ = AddEntity(EntityTable::Teachers, "P2");
    room_ = AddEntity(EntityTable::Rooms, "A1");
    line_ = AddLine({.subject = "MAT", .group = "1A", .teacher = "P1", .room = "A1"});
  }

  // A session of the line with the teacher given, at `cell` (-1 unplaced)
  // for `length` half hours.
  SessionRecord& AddSession(int32_t teacher, int cell, int length) {
    TimetableModel& model = Model();
    const int index = sessions_++;
    SessionRecord& unit = model.Sessions[static_cast<std::size_t>(index)];
    unit.Line = line_;
    unit.SubjectName = mat_;
    unit.Group = group_;
    unit.Teacher = teacher;
    unit.Room = room_;
    unit.PlacedCell = cell;
    unit.Length = static_cast<int8_t>(length);
    model.LastSessionIndex = index;
    return unit;
  }

  // The file written and checked by xmllint.
  std::string Written(const exchange::AttendanceXml& xml) {
    const std::string path = start_.Write("fiexport.xml", xml.Text);
    std::string complaints;
    EXPECT_TRUE(XmlWellFormed(path, complaints)) << complaints;
    return path;
  }

  int mat_ = 0, group_ = 0, p1_ = 0, p2_ = 0, room_ = 0, line_ = 0, sessions_ = 0;
};

TEST_F(AttendanceXmlTest, TheMarkedTeachersWithTheirLinesAndEveryPlacedSessionWithATeacher) {
  // Day 2, the second half of hour 1, two hours long.
  AddSession(p1_, 2 * 6 + 1, 4);
  AddSession(p1_, -1, 2);
  AddSession(NoEntry, 3, 2);
  // A teacher left unmarked still has his sessions sent.
  AddSession(p2_, 0, 2);
  const std::vector<AttendanceTeacher> teachers = {
      {1, "P1", "Ana & Luis <jefa> \x80", "Ciencias", true},
      {2, "P2", "Pedro", "", false},
      {3, "*", "Indeterminado", "", true},
  };
  const std::vector<AttendanceLine> lines = {
      {"P1", "1A", "MAT"}, {"P1", "", "MAT"}, {"P1", "1B", "XYZ"}, {"P2", "1A", "MAT"}};

  const exchange::AttendanceXml xml = exchange::BuildAttendanceXml(teachers, lines, "2014/15", "12345");

  EXPECT_EQ(xml.Teachers, 1);
  EXPECT_TRUE(xml.Text.starts_with("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><tcexport><profe>"));
  EXPECT_EQ(xml.Text.find('\n'), std::string::npos);
  // Markup as entities; the euro, 0x80 in Windows-1252, as its reference.
  EXPECT_NE(xml.Text.find("<nombre>Ana &amp; Luis &lt;jefa&gt; &#8364;</nombre>"), std::string::npos);
  const std::string path = Written(xml);
  EXPECT_EQ(XmlQuery(path, "count(/tcexport/profe)"), "1");
  EXPECT_EQ(XmlQuery(path, "string(//profe/nombre)"), "Ana & Luis <jefa> \u20AC");
  EXPECT_EQ(XmlQuery(path, "concat(//profe/idprof, '|', //profe/clave, '|', //profe/ndias, '|', //profe/nhoras, "
                           "'|', //profe/curso)"),
            "P1|12345|5|6|2014/15");
  // The line without a group is left out; a subject without a name is its
  // own text.
  EXPECT_EQ(XmlQuery(path, "count(//profe/asigprof)"), "2");
  EXPECT_EQ(XmlQuery(path, "concat(//asigprof[1]/idgrup, '|', //asigprof[1]/texto, '|', //asigprof[2]/texto)"),
            "1A|Matem\u00E1ticas|XYZ");
  EXPECT_EQ(XmlQuery(path, "count(/tcexport/sesion)"), "2");
  EXPECT_EQ(XmlQuery(path, "concat(//sesion[1]/idprof, '|', //sesion[1]/idgrup, '|', //sesion[1]/idasig, '|', "
                           "//sesion[1]/idaula, '|', //sesion[1]/dia, '|', //sesion[1]/hora, '|', //sesion[1]/dura)"),
            "P1|1A|MAT|A1|2|1.5|2");
  EXPECT_NE(xml.Text.find("<dia>1</dia><hora>1</hora><dura>1</dura>"), std::string::npos);
  EXPECT_EQ(XmlQuery(path, "string(//sesion[2]/idprof)"), "P2");
}

TEST_F(AttendanceXmlTest, WithNobodyMarkedOnlyTheSessionsAreSent) {
  AddSession(p1_, 0, 2);
  const exchange::AttendanceXml xml =
      exchange::BuildAttendanceXml({{1, "P1", "Ana", "", false}}, {{"P1", "1A", "MAT"}}, "2014", "1");
  EXPECT_EQ(xml.Teachers, 0);
  const std::string path = Written(xml);
  EXPECT_EQ(XmlQuery(path, "count(//profe)"), "0");
  EXPECT_EQ(XmlQuery(path, "count(//sesion)"), "1");
}

TEST(AttendanceRequestTest, EveryQueryValueIsEscaped) {
  EXPECT_EQ(exchange::LookupRequest("28001"), "/clv14/tcactiv.php?idcentrotw=28001");
  EXPECT_EQ(exchange::ExportRequest("1234", "2014", true), "/clv14/tcexporta.php?idcentrotc=1234&curso=2014&borrar=si");
  // A school year cannot add a parameter of its own.
  EXPECT_EQ(exchange::ExportRequest("1234", "2014&borrar=si", false),
            "/clv14/tcexporta.php?idcentrotc=1234&curso=2014%26borrar%3Dsi&borrar=no");
  EXPECT_EQ(exchange::ExportRequest("1", "curso 2014/15 a\xF1o", false),
            "/clv14/tcexporta.php?idcentrotc=1&curso=curso%202014%2F15%20a%F1o&borrar=no");
}

TEST(AttendanceRequestTest, TheServicesIdentifierIsTakenOnlyWhenItIsDigits) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"  1234\r\n", "1234"}, {"7", "7"},       {"", std::nullopt},        {" \r\n", std::nullopt},
      {"12a", std::nullopt},  {"-5", std::nullopt}, {"../../x", std::nullopt}, {"1 2", std::nullopt},
  };
  for (const auto& [reply, id] : cases) EXPECT_EQ(exchange::ServiceCentreId(reply), id) << reply;
  EXPECT_EQ(exchange::TrimmedReply("\t 3 profesores \r\n\x01"), "3 profesores");
}

}  // namespace
