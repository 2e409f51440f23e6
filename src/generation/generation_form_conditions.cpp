// The generation window's conditions and the controls the run reads: the
// condition tree, built in code, with one node per condition found by its
// key text and its options as radio-style check boxes; the advanced mode;
// the wizard's choices.
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <algorithm>
#include <exception>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/timetable_model.h"
#include "generation/generation_form.h"
#include "generation/generation_wizard.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "storage/weight_profiles.h"
#include "widgets/table_navigator.h"

namespace {

// Each key pairs a lookup name with a text; the first ten caption the conditions through
// kCaptionKeys, and the rest caption options through OptionCaptions.
const MessageKey SGenParPonder("SGenParPonder", "Ponderaci\xF3n");
const MessageKey SGenParAltern("SGenParAltern", "Alternancia");
const MessageKey SGenParContig("SGenParContig", "Contig\xFCidad");
const MessageKey SGenParPrefer("SGenParPrefer", "Preferencias");
const MessageKey SGenParProhib("SGenParProhib", "Prohibiciones");
const MessageKey SGenParMostrCamb("SGenParMostrCamb", "Mostrar Cambios");
const MessageKey SGenParAsigPondeAlta("SGenParAsigPondeAlta", "Asig. con ponderaci\xF3n alta");
const MessageKey SGenParSesionMitadHora("SGenParSesionMitadHora", "Sesiones en mitad de una hora");
const MessageKey SGenParCambioEdifCortes("SGenParCambioEdifCortes", "Cambio de edificio solo en cortes");
const MessageKey SGenMinSesProf("SGenMinSesProf", "M\xEDnimo de sesiones por profesor");
const MessageKey SNo("SNo", "No");
const MessageKey SSi("SSi", "Si");
const MessageKey SObl("SObl", "Obligatoria");
const MessageKey SPrincipio("SPrincipio", "Principio");
const MessageKey SFinal("SFinal", "Final");
const MessageKey SAlternas("SAlternas", "Alternas");

// The caption key of each condition, in the order of Condition.
const MessageKey* const kCaptionKeys[ConditionCount] = {
    &SGenParPonder,    &SGenParAltern,        &SGenParContig,          &SGenParPrefer,           &SGenParProhib,
    &SGenParMostrCamb, &SGenParAsigPondeAlta, &SGenParSesionMitadHora, &SGenParCambioEdifCortes, &SGenMinSesProf,
};

// An option's caption: looked up where a key is given, else as designed.
struct OptionCaption {
  // The caption used when key is null.
  const char* designed;
  // Null for options that have no message key, such as the fourth alternation option and the heavy
  // subjects' first option.
  const MessageKey* key;
};

// Lists a condition's options in the order whose index CheckedOption returns and CheckOption
// takes. Weighting, contiguity and preferences get three options, alternation four, heavy subjects
// four placements, and every other condition the two No/Si options. With ten conditions this makes
// 27 option rows.
std::vector<OptionCaption> OptionCaptions(Condition condition) {
  switch (condition) {
    case Condition::Weighting:
    case Condition::Contiguity:
    case Condition::Preferences: return {{"No", &SNo}, {"Si", &SSi}, {"Obligatoria", &SObl}};
    // The fourth option has no key, so it always shows its designed caption.
    case Condition::Alternation: return {{"No", &SNo}, {"Si", &SSi}, {"Obligatoria", &SObl}, {"Absoluta", nullptr}};
    case Condition::HeavySubjects:
      return {{"??", nullptr}, {"Principio", &SPrincipio}, {"Final", &SFinal}, {"Alternas", &SAlternas}};
    default: break;
  }
  return {{"No", &SNo}, {"Si", &SSi}};
}

// The picture of a condition's node: its option, as a coloured mark with
// the option's first letter (the heavy subjects: where they go).
QIcon NodeIcon(Condition condition, int option) {
  // Starts transparent, so a negative option gives an empty icon of the same 16x16 size, and the
  // node's text does not shift.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  if (option < 0) return QIcon(pixmap);
  QColor colour;
  QString letter;
  if (condition == Condition::HeavySubjects) {
    static const char* const letters[] = {"?", "P", "F", "A"};
    // For heavy subjects only the first option is grey; every placement shares one blue, and the
    // letter tells them apart.
    colour = option == 0 ? QColor(150, 150, 150) : QColor(50, 110, 190);
    // The mask keeps the index within the four letters: option 2 gives "F", and option 5 would
    // wrap to 1, giving "P".
    letter = QString::fromLatin1(letters[option & 3]);
  } else {
    static const QColor colours[] = {QColor(150, 150, 150), QColor(60, 150, 60), QColor(220, 130, 30),
                                     QColor(200, 50, 50)};
    static const char* const letters[] = {"N", "S", "O", "A"};
    // One index picks both colour and letter: 0 grey N, 1 green S, 2 orange O, 3 red A, following
    // the No, Si, Obligatoria, fourth order of OptionCaptions.
    colour = colours[option & 3];
    letter = QString::fromLatin1(letters[option & 3]);
  }
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(colour);
  painter.setPen(Qt::NoPen);
  // A rounded square inset by one pixel, with the letter then centred in white over the full 16x16
  // area.
  painter.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
  QFont font = painter.font();
  font.setPixelSize(11);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
  return QIcon(pixmap);
}

// Reads the condition key that LoadConditionTree stores in the node's UserRole data; it returns an
// empty key when the text cannot be converted.
std::string KeyOf(const QTreeWidgetItem* node) {
  std::string key;
  if (!platform::FromQString(node->data(0, Qt::UserRole).toString(), key)) return {};
  return key;
}

}  // namespace

// Finds nodes by their stored key, not by position, so it does not depend on the tree's order. It
// returns null when no top-level node matches, for example before the first LoadConditionTree.
QTreeWidgetItem* TFormGenerar::ConditionNode(Condition condition) const {
  for (int i = 0; i < TreeCondiciones->topLevelItemCount(); ++i) {
    QTreeWidgetItem* node = TreeCondiciones->topLevelItem(i);
    if (ConditionForKey(KeyOf(node)) == condition) return node;
  }
  return nullptr;
}

// Returns the first checked child's index. The radio rule in TreeCondicionesToggleCheckbox keeps
// at most one option checked.
int TFormGenerar::CheckedOption(Condition condition) const {
  const QTreeWidgetItem* node = ConditionNode(condition);
  if (!node) return ConditionNodeMissing;
  for (int k = 0; k < node->childCount(); ++k) {
    if (node->child(k)->checkState(0) == Qt::Checked) return k;
  }
  return NoOptionChecked;
}

// A missing node, a negative option or one past the last child is ignored. This sets only the
// check state itself.
void TFormGenerar::CheckOption(Condition condition, int option) {
  QTreeWidgetItem* node = ConditionNode(condition);
  if (!node || option < 0 || option >= node->childCount()) return;
  node->child(option)->setCheckState(0, Qt::Checked);
}

// Only option rows have a parent, so clicks on condition nodes are ignored. treeUpdating_ makes
// the handler ignore any check changes that reach it while it, or LoadConditionTree, is setting
// states. Without it, the unchecking loop and the re-check below would re-enter this handler.
void TFormGenerar::TreeCondicionesToggleCheckbox(QTreeWidgetItem* option) {
  QTreeWidgetItem* node = option ? option->parent() : nullptr;
  if (treeUpdating_ || !node) return;
  treeUpdating_ = true;
  const int index = node->indexOfChild(option);
  if (option->checkState(0) == Qt::Checked) {
    for (int k = 0; k < node->childCount(); ++k) {
      if (k != index) node->child(k)->setCheckState(0, Qt::Unchecked);
    }
    if (const std::optional<Condition> condition = ConditionForKey(KeyOf(node))) {
      // The node's icon follows the newly checked option.
      node->setIcon(0, NodeIcon(*condition, index));
    }
  } else {
    // Radio-style: the checked option stays checked until another is.
    option->setCheckState(0, Qt::Checked);
  }
  treeUpdating_ = false;
}

void TFormGenerar::LoadConditionTree() {
  const bool advanced = CBGenAvanzada->isChecked();
  ShowAdvancedControls(advanced);

  // A condition whose fields match none of its options keeps the option
  // the tree showed.
  std::array<int, ConditionCount> previous;
  // Must be read before clear(), which deletes the nodes CheckedOption searches.
  for (int i = 0; i < ConditionCount; ++i) previous[i] = CheckedOption(static_cast<Condition>(i));

  const GenerationParameters& p = CurrentRun().Parameters;
  const int32_t midHour = Model().Parameters.AllowMidHourSessions;
  // Held across the rebuild so the new check states do not run the toggle handler.
  treeUpdating_ = true;
  TreeCondiciones->clear();
  for (int i = 0; i < ConditionCount; ++i) {
    const auto condition = static_cast<Condition>(i);
    auto* node = new QTreeWidgetItem(TreeCondiciones);
    node->setText(0, platform::ToQString(MessageText(*kCaptionKeys[i])));
    // The key, not the caption, identifies the node, so translated captions do not break
    // ConditionNode.
    node->setData(0, Qt::UserRole, platform::ToQString(ConditionKeys[i]));
    // Condition nodes are enabled but neither checkable nor selectable; only their options take
    // checks.
    node->setFlags(Qt::ItemIsEnabled);
    for (const OptionCaption& caption : OptionCaptions(condition)) {
      auto* option = new QTreeWidgetItem(node);
      option->setText(
          0, caption.key ? platform::ToQString(MessageText(*caption.key)) : QString::fromLatin1(caption.designed));
      option->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      option->setCheckState(0, Qt::Unchecked);
    }
    // A condition whose fields give NoOptionChecked falls back to the option the old tree had. If
    // that was also unchecked, or the node was missing, no option is checked and the icon stays
    // empty.
    int checked = ConditionOptionFor(p, midHour, condition);
    if (checked == NoOptionChecked) checked = previous[i];
    if (checked >= 0 && checked < node->childCount()) node->child(checked)->setCheckState(0, Qt::Checked);
    node->setIcon(0, NodeIcon(condition, checked));
  }
  treeUpdating_ = false;
  // The whole tree open, every condition and option in sight: it scrolls
  // only on a screen too low for it.
  TreeCondiciones->expandAll();
  // Counts nodes plus options: with the option lists of OptionCaptions, 10 conditions and 27
  // options give 37 rows.
  int rows = 0;
  for (int i = 0; i < TreeCondiciones->topLevelItemCount(); ++i) {
    rows += 1 + TreeCondiciones->topLevelItem(i)->childCount();
  }
  // At least 16 pixels, the icon's height, when the first row's size hint is smaller or
  // unavailable.
  const int row = std::max(TreeCondiciones->sizeHintForRow(0), 16);
  int height = rows * row + 2 * TreeCondiciones->frameWidth() + 2;
  if (const QScreen* screen = this->screen()) {
    // What the window needs below the tree: the banner, the clocks, the
    // buttons and the title.
    height = std::min(height, std::max(10 * row, screen->availableGeometry().height() - 330));
  }
  TreeCondiciones->setFixedHeight(height);
  // The level labels follow the row positions the new height gives.
  PlaceLevelLabels();
}

// Pins each of the five level labels to the viewport's right edge, on its condition's row. A label
// is hidden when its node is missing or its row rectangle is invalid.
void TFormGenerar::PlaceLevelLabels() {
  const std::pair<Condition, QLabel*> levels[] = {{Condition::Weighting, labPond},
                                                  {Condition::Alternation, labAlter},
                                                  {Condition::Contiguity, labContig},
                                                  {Condition::Preferences, labPrefer},
                                                  {Condition::Prohibitions, labProhib}};
  const int width = TreeCondiciones->viewport()->width();
  for (const auto& [condition, label] : levels) {
    const QTreeWidgetItem* node = ConditionNode(condition);
    const QRect row = node ? TreeCondiciones->visualItemRect(node) : QRect();
    label->setVisible(row.isValid());
    if (row.isValid()) label->setGeometry(width - 22, row.top(), 18, row.height());
  }
}

// These controls belong to advanced mode alone: the profile button, the combination counter, and
// the profile editor and navigator.
void TFormGenerar::ShowAdvancedControls(bool advanced) {
  for (QWidget* control : std::initializer_list<QWidget*>{BConfGenAv, LCombEncontradas, labCombEncontradas,
                                                          wwDBEditConfGen, wwDBNavigatorConfGen}) {
    control->setVisible(advanced);
  }
}

void TFormGenerar::CBGenAvanzadaClick() {
  // What the tree shows is kept through the new tree.
  TakeConditions();
  if (!CBGenAvanzada->isChecked()) CurrentRun().Parameters.ShowChanges = 0;
  LoadConditionTree();
}

// Snapshot of the controls. Options may hold NoOptionChecked or ConditionNodeMissing codes as well
// as indices.
RunWindowSettings TFormGenerar::ControlSettings() {
  RunWindowSettings settings;
  for (int i = 0; i < ConditionCount; ++i) settings.Options[i] = CheckedOption(static_cast<Condition>(i));
  settings.Power = TrackBarPotencia->value();
  settings.MinutesPerSession = EdTiempoMaxSesion->value();
  settings.StopSeconds = EdTiempoParada->value();
  settings.AdvancedGeneration = CBGenAvanzada->isChecked();
  // Without the profile table the weights stay as the settings gave them.
  const dbase::Table& profiles = Profiles();
  settings.Weights = profiles.Active() ? ProfileWeights(profiles) : CurrentRun().Weights;
  return settings;
}

void TFormGenerar::TakeConditions() {
  RunWorkingState& run = CurrentRun();
  GeneralParameters& week = Model().Parameters;
  // Half-hour mode is passed as a flag: any non-zero HalfHourMode counts as on.
  ApplyConditionOptions(run.Parameters, week.AllowMidHourSessions, ControlSettings().Options, run.RunMode,
                        run.ReviewPass, week.HalfHourMode != 0);
}

// The scope qualifier calls the engine's free function; unqualified, the name would resolve to
// this member and recurse.
void TFormGenerar::ReadGenerationParameters() {
  RunWindowSettings settings = ControlSettings();
  ::ReadGenerationParameters(settings);
  // The engine may adjust the settings, so its values are written back only where they differ from
  // the controls.
  if (EdTiempoMaxSesion->value() != settings.MinutesPerSession) EdTiempoMaxSesion->setValue(settings.MinutesPerSession);
  if (EdTiempoParada->value() != settings.StopSeconds) EdTiempoParada->setValue(settings.StopSeconds);
  // Advanced mode is only ever switched on here, never off.
  if (settings.AdvancedGeneration && !CBGenAvanzada->isChecked()) CBGenAvanzada->setChecked(true);
  const int midHour = settings.Options[static_cast<int>(Condition::MidHourSessions)];
  // When the engine turns mid-hour sessions off, the tree moves to option 0 to match.
  if (midHour == 0 && CheckedOption(Condition::MidHourSessions) != 0) CheckOption(Condition::MidHourSessions, 0);
}

void TFormGenerar::ApplyWizardChoice() {
  TFormAsistenteGenerar* wizard = FormAsistenteGenerar;
  // Without the wizard window, the controls keep what FormCreate showed.
  if (!wizard) return;
  const WizardRunChoice choice = WizardRunChoiceFor(wizard->PowerChoice(), wizard->ShowChangesChecked());
  CBGenAvanzada->setChecked(choice.AdvancedGeneration);
  for (int i = 0; i < ConditionCount; ++i) {
    // KeptOption leaves that condition's current check untouched.
    if (choice.Options[i] != KeptOption) CheckOption(static_cast<Condition>(i), choice.Options[i]);
  }
  EdTiempoMaxSesion->setValue(choice.MinutesPerSession);
  EdTiempoParada->setValue(choice.StopSeconds);
  TrackBarPotencia->setValue(choice.Power);

  dbase::Table& profiles = Profiles();
  if (profiles.Active()) {
    try {
      // A profile that fails to apply only shows a message; the choices set above stay in place,
      // and ShowProfile still runs.
      UseWeightProfile(profiles, *choice.Profile);
    } catch (const std::exception& error) {
      platform::UI().ShowMessage(AttentionTitle, error.what(), platform::MessageIcon::Stop,
                                 platform::MessageButtons::Ok);
    }
  }
  ShowProfile();
  // The wizard stays open behind the run.
  wizard->hide();
}
