// The incident table: emptied at the start of a run, written from the run's
// list at its end, one row per line, as an independent dBase reader sees it.
#include "storage/incident_table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dbase_table.h"
#include "start_folder_fixture.h"
#include "storage/work_tables.h"
#include "support/independent_reader.h"

namespace {

class IncidentTable : public StartFolderTest {
 protected:
  std::string Dump() { return DumpWithDbfread(WorkTablePath(*FindWorkTable("inciden"), folder_.Path())); }
};

constexpr char kFields[] = "F NASIG N 11 0\nF TEXTO C 200 0\n";

TEST_F(IncidentTable, WrittenOncePerLineAndEmptiedForTheNextRun) {
  // A missing table is created empty.
  ASSERT_TRUE(EmptyIncidentTable());
  EXPECT_EQ(Dump(), std::string(kFields) + "D 0\n");

  IncidentList& incidents = RunIncidents();
  incidents.Add(7, "Compruebe si el profesor de la asignatura MAT es correcto.");
  incidents.Add(3, "No hay suficientes profesores para la conexi\xF3n 4.");
  incidents.Add(7, "another text for line 7");
  ASSERT_TRUE(WriteIncidentTable());
  // Written again (the run's window closed after a review pass wrote it):
  // nothing is added.
  ASSERT_TRUE(WriteIncidentTable());
  EXPECT_EQ(Dump(), std::string(kFields) +
                        "R 7 | 'Compruebe si el profesor de la asignatura MAT es correcto.'\n"
                        "R 3 | 'No hay suficientes profesores para la conexión 4.'\n"
                        "D 0\n");

  // The incidents window reads them in NASIG order.
  dbase::Table table("wwTableIncidencias");
  table.SetDatabaseName(DatabaseRozedu);
  table.SetTableName("inciden.dbf");
  table.SetIndexName("NASIG");
  table.Open();
  ASSERT_EQ(table.RowCount(), 2);
  EXPECT_EQ(table.GetInteger("NASIG"), 3);
  table.Close();

  ASSERT_TRUE(EmptyIncidentTable());
  EXPECT_TRUE(RunIncidents().Empty());
  EXPECT_EQ(Dump(), std::string(kFields) + "D 0\n");
  EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(IncidentTable, AFailureIsShownAndReported) {
  // A folder where the table should be: it can be neither created nor read.
  std::filesystem::create_directory(folder_.File("inciden.dbf"));
  EXPECT_FALSE(EmptyIncidentTable());
  RunIncidents().Add(1, "x");
  EXPECT_FALSE(WriteIncidentTable());
  ASSERT_EQ(ui_.Messages().size(), 2u);
  EXPECT_NE(ui_.Messages()[0].text.find("No se ha podido escribir la lista de incidencias"), std::string::npos);
}

}  // namespace
