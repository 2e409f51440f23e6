// The exchange dialog of the solution window's "&Intercambiar": on its
// first page two time slots (day and hour, 0 for a whole band) and the
// teachers, groups and rooms whose sessions take part, preset to the
// timetable shown; on its second two sets of subject, group and teacher
// whose teachers are exchanged. Each page's OK answers its own result.
#pragma once

#include <QDialog>
#include <vector>

#include "engine/model/timetable_model.h"
#include "platform/dbase_table.h"
#include "solution/rules/timetable_swaps.h"
#include "widgets/form_base.h"

class DataLookup;
class LookupEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TFormIntercambiar : public Form<QDialog> {
  Q_OBJECT

 public:
  // The answers of the two pages' OK buttons.
  static constexpr int SlotsResult = 1;
  static constexpr int TeachersResult = 6;

  // Made for the timetable of `entity` of `table`, whose abbreviation the
  // filter of its kind takes ("*" the others).
  explicit TFormIntercambiar(QWidget* owner = nullptr, EntityTable table = EntityTable::Teachers,
                             int32_t entity = -1);
  ~TFormIntercambiar() override;

  // The slots and filters as the first page stands (days and hours from 0,
  // -1 for a band; texts cut to 10 characters); false after the message
  // when a text cannot be held in Windows-1252.
  bool SlotRequest(SlotSwapRequest& request) const;
  // The six texts of the second page, cut to 10 characters.
  bool TeacherSets(TeacherSwapSets& sets) const;

  // Made, translated, shown modally: SlotsResult, TeachersResult or any
  // other result, with what the dialog held filled in.
  static int Run(QWidget* owner, EntityTable table, int32_t entity, SlotSwapRequest& request,
                 TeacherSwapSets& sets);

  // The lists' captions, again each time a page is entered.
  void TabDiasHorasEnter();
  void TabTextoLibreEnter();

 private:
  LookupEdit* MakeLookup(QWidget* page, const char* name, DataLookup*& lookup);
  void ApplyLookupCaptions();
  void OpenListTables();

  QTabWidget* PageControl;
  QWidget* TabDiasHoras;
  QWidget* TabTextoLibre;
  QSpinBox* EdDia1;
  QSpinBox* EdHora1;
  QSpinBox* EdDia2;
  QSpinBox* EdHora2;
  LookupEdit* wwDBLookupComboDlgProfes;
  LookupEdit* wwDBLookupComboDlgGrupos;
  LookupEdit* wwDBLookupComboDlgAulas;
  QPushButton* BOKdh;
  QPushButton* BCancelardh;
  LookupEdit* wwDBLookupComboDlgNomAsg1;
  LookupEdit* wwDBLookupComboDlgGrupos1;
  LookupEdit* wwDBLookupComboDlgProfes1;
  LookupEdit* wwDBLookupComboDlgNomAsg2;
  LookupEdit* wwDBLookupComboDlgGrupos2;
  LookupEdit* wwDBLookupComboDlgProfes2;
  QPushButton* BOKProfes;
  QPushButton* BCancelarProfes;
  // The lists behind the edits, by the kind of their table.
  DataLookup* teacherLists_[3] = {};
  DataLookup* groupLists_[3] = {};
  DataLookup* subjectLists_[2] = {};
  DataLookup* roomList_ = nullptr;
  // The data module's list tables this dialog opened, to close again.
  std::vector<dbase::Table*> opened_;
};
