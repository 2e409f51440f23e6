#include "shell/rules/data_set_commands.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_building.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/cell_layout.h"
#include "storage/automatic_copy.h"
#include "storage/data_set_file.h"
#include "storage/data_set_versions.h"
#include "storage/file_messages.h"
#include "storage/legacy_solution_file.h"
#include "storage/notes_file.h"
#include "storage/open_data_set.h"
#include "storage/saved_states.h"
#include "storage/settings_file.h"

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

const MessageKey SArchivActModif("SArchivActModif", "Archivo actual (%s) ha sido modificado. \xBFSalvar?");
const MessageKey SGuardaAnonimo("SGuardaAnonimo",
                                "Es recomendable guardar el archivo con un nombre distinto de ANONIMO. \xBFSalvar?");
const MessageKey SHabilDatos("SHabilDatos",
                             "Se ha habilitado espacio para un nuevo conjunto de datos. Su nombre es 'ANONIMO.DAT'");
const MessageKey SArchiDatos("SArchiDatos", "Archivos de datos de Rozedu");
const MessageKey SArchiSoluc("SArchiSoluc", "Archivos de soluciones de Rozedu");
const MessageKey SExtension("SExtension", "La extensi\xF3n debe ser ");
const MessageKey SSolucEliminada("SSolucEliminada", "La soluci\xF3n actual ser\xE1 eliminada. \xBF"
                                                    "Continuar?");
const MessageKey SImportando("SImportando", "Importando");
const MessageKey SArchivCambiado(
    "SArchivCambiado",
    "El archivo %s ha cambiado desde que se abri\xF3 o se salv\xF3 aqu\xED por \xFAltima vez: otro programa lo ha "
    "escrito.\\n\xBF"
    "Escribir encima? Se perder\xE1 lo que el otro ha guardado en \xE9l.\\n\\nS\xED: escribir encima.\\n"
    "No: salvar con otro nombre.\\nCancelar: no salvar.");
const MessageKey SLimiteEstados("SLimiteEstados",
                                "Se ha alcanzado el limite de estados\\nDeben ser borrados algunos de los existentes");

constexpr const char* kAnonymousFile = "anonimo.dat";

std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The extension of a path with its dot; empty when its name has none.
std::string_view ExtensionOf(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

bool HasDatExtension(std::string_view path) { return platform::SameNameNoCase(ExtensionOf(path), ".DAT"); }

// A data set is opened only from a ".DAT" file; any other is refused (false)
// with the message that the extension must be 'DAT'.
bool AcceptDataSetPath(std::string_view path) {
  if (HasDatExtension(path)) return true;
  platform::UI().ShowMessage(AttentionTitle, MessageText(SExtension) + " 'DAT'", MessageIcon::Stop, MessageButtons::Ok);
  return false;
}

// The path with its extension, whatever it was, replaced by ".DAT" (an
// existing file whose name differs only in case is the one meant).
std::string WithDatExtension(const std::string& path) {
  const std::string_view extension = ExtensionOf(path);
  return platform::ResolvePath(path.substr(0, path.size() - extension.size()) + ".DAT");
}

// A file name (the file system's bytes) as a message shows it.
std::string Shown(std::string_view name) { return storage::ShownPath(name); }

// A data-set name in a file-dialog pattern: the characters a pattern gives
// a meaning (the blank separates patterns) match themselves as "?".
std::string PatternOf(std::string_view name) {
  std::string pattern(name);
  std::replace_if(
      pattern.begin(), pattern.end(), [](char c) { return c == ' ' || c == '*' || c == '?' || c == '['; }, '?');
  return pattern;
}

MessageAnswer Ask(const std::string& text, MessageButtons buttons,
                  std::optional<MessageAnswer> safeAnswer = std::nullopt) {
  return platform::UI().ShowMessage(WarningTitle, text, MessageIcon::Question, buttons, safeAnswer);
}

// The notices (messages with OK alone) shown while the object is in place,
// held back; questions go to the user as always. Held notices are shown by
// Show and dropped otherwise.
class HeldNotices : public platform::UserInterface {
 public:
  HeldNotices() : user_(&platform::UI()) { platform::SetUserInterface(this); }
  ~HeldNotices() override { Stop(); }
  HeldNotices(const HeldNotices&) = delete;
  HeldNotices& operator=(const HeldNotices&) = delete;

  // Notices from here on go to the user again.
  void Stop() {
    if (!held_) return;
    held_ = false;
    platform::SetUserInterface(user_);
  }
  void Show() {
    Stop();
    for (const Notice& notice : notices_) user_->ShowMessage(notice.Title, notice.Text, notice.Icon, MessageButtons::Ok);
    notices_.clear();
  }

  MessageAnswer ShowMessage(std::string_view title, std::string_view text, MessageIcon icon, MessageButtons buttons,
                            std::optional<MessageAnswer> safeAnswer) override {
    if (buttons != MessageButtons::Ok) return user_->ShowMessage(title, text, icon, buttons, safeAnswer);
    notices_.push_back({std::string(title), std::string(text), icon});
    return MessageAnswer::Ok;
  }
  void SetStatusText(std::string_view text) override { user_->SetStatusText(text); }
  void SetProgress(int percent) override { user_->SetProgress(percent); }
  void SetBusy(bool busy) override { user_->SetBusy(busy); }
  void PumpMessages() override { user_->PumpMessages(); }

 private:
  struct Notice {
    std::string Title;
    std::string Text;
    MessageIcon Icon;
  };
  platform::UserInterface* user_;
  bool held_ = true;
  std::vector<Notice> notices_;
};

enum class WriteOver { Write, OtherName, Cancel };

// Whether to write a file that another program (another user's copy on a
// shared folder) may write too: unasked when it holds what this program
// last read or wrote there, else the user says, and Enter or Escape loses
// nothing of the other's.
WriteOver AskBeforeWritingOver(const std::string& path) {
  if (!FileWrittenByAnother(path)) return WriteOver::Write;
  switch (platform::UI().ShowMessage(WarningTitle, FormatMessage(SArchivCambiado, Shown(path)), MessageIcon::Question,
                                     MessageButtons::YesNoCancel, MessageAnswer::Cancel)) {
    case MessageAnswer::Yes: return WriteOver::Write;
    case MessageAnswer::No: return WriteOver::OtherName;
    default: return WriteOver::Cancel;
  }
}

// A data set is open: one was read, made or imported and has a file name.
bool DataSetOpen() { return Model().DataLoaded && !DataFileName.empty(); }

void SetCurrentTag() {
  DataFileTag.fill(0);
  std::memcpy(DataFileTag.data(), CurrentDataFileTag, sizeof CurrentDataFileTag - 1);
}

// The week and options a new data set starts with; AllowMidHourSessions is
// the user's and stays.
void SetNewDataSetParameters() {
  GeneralParameters& p = Model().Parameters;
  p.DaysPerWeek = 5;
  p.HoursPerDay = 6;
  std::fill(std::begin(p.Cuts), std::end(p.Cuts), 0);
  p.MaxTeacherHoursPerDay = 5;
  p.MinTeacherHoursPerDay = 2;
  p.HalfHourMode = 0;
  p.UseTeacherGroupRoomView = 0;
  p.UseUndeterminedTeacher = 0;
  p.UseUndeterminedRoom = 0;
  p.UseAlternativeRooms = 0;
  p.UseFlexibleConnections = 0;
  p.UsePreferenceMacros = 0;
  p.LockEntityNames = 0;
  Model().UpdateDayBands();
}

// The state flags of a data set just read, made or imported.
void SetLoadedFlags() {
  TimetableModel& model = Model();
  model.DataLoaded = true;
  model.SolutionPresent = true;
  model.DataModified = false;
  model.SessionsReorganised = false;
  model.KeysPending = true;
  UnsavedEdits = false;
}

}  // namespace

DataSetCommands::DataSetCommands(DataSetWorkspaces& workspaces, DataSetDialogs& dialogs)
    : workspaces_(workspaces), dialogs_(dialogs) {}

// --- Saving ---------------------------------------------------------------------

DataSetCommands::WriteOutcome DataSetCommands::Write(const std::string& target, const std::string& writePath,
                                                    const std::function<bool()>& place) {
  // Whatever writes the data set writes what the windows show.
  workspaces_.CommitPendingEdits();
  if (platform::SameNameNoCase(FileNameOf(target), kAnonymousFile) &&
      Ask(MessageText(SGuardaAnonimo), MessageButtons::YesNo) != MessageAnswer::Yes) {
    return WriteOutcome::Declined;
  }
  // Another program may have saved the file, or the settings file that a
  // save writes with it, since this one read or wrote them: neither is
  // written over unasked. A staged write goes to the program's own start
  // folder, which no other copy writes.
  const bool save = target == DataFilePath;
  if (!place) {
    for (const std::string& file : {target, save ? SettingsFilePath(SettingsMode::DataSet, target) : std::string()}) {
      if (file.empty()) continue;
      switch (AskBeforeWritingOver(file)) {
        case WriteOver::Write: break;
        case WriteOver::OtherName:
          if (!save) return WriteOutcome::OtherName;
          return MSalvarDatosComoClick() ? WriteOutcome::Written : WriteOutcome::Cancelled;
        case WriteOver::Cancel: return WriteOutcome::Cancelled;
      }
    }
  }
  // The file holds a session for every hour of every line, as the windows
  // show them from now on.
  // A write that fails leaves the timetable as it was, and says nothing of
  // placements the rebuild would have lost.
  SessionsInStep sync;
  workspaces_.BringSessionsInStep(sync);
  const auto failed = [&] {
    sync.Undo();
    workspaces_.SessionsPutBack();
    return WriteOutcome::Failed;
  };
  const bool guarded = save || FileNoted(target);
  platform::FileIdentity written;
  if (WriteDataSetFile(writePath.empty() ? target : writePath, &written) != 1) return failed();
  if (place && !place()) return failed();
  sync.Keep();
  // What this program wrote is what the next write compares with: never a
  // read of its own afterwards, which could take another's write for its own.
  if (guarded) NoteFile(target, written);
  if (save) {
    Model().DataModified = false;
    UnsavedEdits = false;
    workspaces_.UpdateRecentFiles();
    // The data set is saved even when its settings file cannot be written.
    (void)SaveSettings(SettingsMode::DataSet, DataFilePath);
  }
  return WriteOutcome::Written;
}

int DataSetCommands::WriteDataFile(const std::string& path) {
  return Write(path.empty() ? DataFilePath : path) == WriteOutcome::Written ? 1 : 0;
}

int DataSetCommands::WriteStagedDataFile(const std::string& writePath, const std::string& path,
                                         const std::function<bool()>& place) {
  return Write(path, writePath, place) == WriteOutcome::Written ? 1 : 0;
}

bool DataSetCommands::SaveForPrompt() {
  switch (Write(DataFilePath)) {
    case WriteOutcome::Written: return true;
    case WriteOutcome::Failed:
    case WriteOutcome::Cancelled:
    case WriteOutcome::OtherName: return false;
    case WriteOutcome::Declined: break;
  }
  // Not under the anonymous name: under another one, or not at all.
  return MSalvarDatosComoClick();
}

bool DataSetCommands::SavePrompt() {
  // What is being typed counts as edited already.
  workspaces_.CommitPendingEdits();
  // Placements changed by hand are unsaved work as much as edited data.
  if (!UnsavedEdits && !Model().DataModified) return true;
  if (!DataSetOpen()) return true;
  switch (Ask(FormatMessage(SArchivActModif, Shown(DataFileName)), MessageButtons::YesNoCancel)) {
    case MessageAnswer::Yes: return SaveForPrompt();
    case MessageAnswer::No: return true;
    default: return false;
  }
}

void DataSetCommands::MSalvarDatosClick() {
  if (!DataSetOpen()) return;
  if (platform::SameNameNoCase(DataFileName, "ANONIMO")) {
    (void)MSalvarDatosComoClick();
    return;
  }
  (void)WriteDataFile();
}

bool DataSetCommands::MSalvarDatosComoClick() {
  if (!DataSetOpen()) return false;
  FileDialogRequest request;
  request.Folder = Settings().LastDataFolder;
  request.FileName = DataFilePath;
  // The filter is named by the files it lists, not by the data set's name.
  request.FilterText = MessageText(SArchiDatos) + " (*.dat)";
  request.Pattern = "*.dat";
  request.DefaultExtension = "dat";
  request.Completed = WithDatExtension;
  const std::optional<std::string> chosen = dialogs_.ChooseFileToSave(request);
  if (!chosen || chosen->empty()) return false;

  const std::string oldPath = DataFilePath;
  const std::string oldFolder = Settings().LastDataFolder;
  SetDataFilePath(WithDatExtension(*chosen));
  Settings().LastDataFolder = FolderOfPath(DataFilePath);
  if (Write(DataFilePath) != WriteOutcome::Written) {
    // Nothing was written under the new name: the data set keeps its own.
    SetDataFilePath(oldPath);
    Settings().LastDataFolder = oldFolder;
    workspaces_.UpdateMainCaption();
    return false;
  }
  (void)WriteIniDataFolder(Settings().LastDataFolder);
  // A notes file that cannot be moved stays with the old name.
  (void)MoveNotesFile(oldPath, DataFilePath);
  workspaces_.UpdateMainCaption();
  return true;
}

// --- Reading --------------------------------------------------------------------

void DataSetCommands::CloseChildWindows() {
  WindowEventsEnabled = 0;
  workspaces_.CloseChildWindows();
  WindowEventsEnabled = 1;
}

void DataSetCommands::CloseSolutionWindows() {
  WindowEventsEnabled = 0;
  workspaces_.CloseSolutionWindows();
  WindowEventsEnabled = 1;
}

void DataSetCommands::SetDataFilePath(const std::string& path) {
  DataFilePath = path;
  SplitDataFilePath();
}

void DataSetCommands::NameAnonymous() {
  SetDataFilePath(platform::ResolvePath(platform::JoinPath(Settings().LastDataFolder, kAnonymousFile)));
}

int DataSetCommands::LoadDataFile(const std::string& path) { return ReplaceDataSet(path, path); }

int DataSetCommands::OpenDataFile(const std::string& path) {
  if (LoadDataFile(path) != 1) return 0;
  ShowLoadedDataSet();
  return 1;
}

int DataSetCommands::OpenFetchedDataFile(const std::string& readPath, const std::string& path,
                                         const std::function<bool()>& place, std::string_view refusalNote) {
  if (ReplaceDataSet(readPath, path, place, refusalNote) != 1) return 0;
  ShowLoadedDataSet();
  return 1;
}

int DataSetCommands::ReplaceDataSet(const std::string& readPath, const std::string& dataPath,
                                    const std::function<bool()>& place, std::string_view refusalNote) {
  StagedDataSet staged;
  if (ReadDataSetFile(readPath, staged, refusalNote) != 1) return 0;
  if (!ResetForAnotherDataSet()) return 0;
  if (place && !place()) {
    ReopenKeptDataSet();
    return 0;
  }
  CommitDataSet(staged);
  if (!workspaces_.LayOutWorkTables()) {
    // Refused as a failed reset is: the data set open before comes back
    // whole, its tables laid out anew by its workspace. The refusal has
    // been said, once: tables that cannot be emptied first on a full disk
    // are written over by that layout all the same, and what it cannot
    // write then is not said again.
    HeldNotices reopening;
    (void)workspaces_.ResetWorkTables(false);
    CommitDataSet(staged);
    ReopenKeptDataSet();
    return 0;
  }
  UnsavedEdits = false;
  DataErrorFlag = 0;
  // A saved state read in place of the data set leaves the file the data
  // set was last read from or saved to as it was noted.
  if (readPath == dataPath || place) NoteFile(dataPath, staged.FileIdentity);
  SetDataFilePath(dataPath);
  ReleaseAutomaticCopy(dataPath);
  // Without its own settings file the layouts still hold the hours of the
  // week they were made for: show this data set's whole day.
  if (!LoadSettings(SettingsMode::DataSet, dataPath)) ShowEveryHourInLayouts();
  workspaces_.UpdateRecentFiles();
  Settings().LastDataFolder = FolderOfPath(dataPath);
  workspaces_.UpdateMainCaption();
  workspaces_.UpdateReorganiseCheck();
  workspaces_.ApplyPanelSettings();
  return 1;
}

void DataSetCommands::ShowLoadedDataSet() {
  workspaces_.ShowDataWorkspace(0);
  if (DataSetHasLegacySolution()) {
    MAbrirSolClick();
  } else {
    workspaces_.OpenSolutionWorkspace();
  }
  if (!Model().SolutionPresent) NuevaSolucClick();
  workspaces_.UpdateMainCaption();
  workspaces_.FocusDataWorkspace();
}

void DataSetCommands::ReopenKeptDataSet() {
  if (!DataSetOpen()) {
    workspaces_.ShowStartMenu();
    return;
  }
  FillDataSetWorkTables(DataFileVersion() >= storage::OldestReadVersion);
  workspaces_.ShowDataWorkspace(0);
  if (Model().SolutionPresent) workspaces_.OpenSolutionWorkspace();
  workspaces_.UpdateMainCaption();
}

void DataSetCommands::EndWithoutDataSet() {
  TimetableModel& model = Model();
  model.Parameters.LockEntityNames = 0;
  model.DataLoaded = false;
  model.SolutionPresent = false;
  model.DataModified = false;
  UnsavedEdits = false;
  SetDataFilePath("");
  workspaces_.UpdateMainCaption();
  workspaces_.ShowStartMenu();
}

void DataSetCommands::FileOpen() {
  if (!SavePrompt()) return;
  Settings().LastDataFolder = ReadIniDataFolder();
  FileDialogRequest request;
  request.Folder = Settings().LastDataFolder;
  request.FilterText = MessageText(SArchiDatos);
  request.Pattern = "*.dat";
  const std::optional<std::string> chosen = dialogs_.ChooseFileToOpen(request);
  if (!chosen || chosen->empty() || !AcceptDataSetPath(*chosen)) return;
  if (LoadDataFile(*chosen) != 1) return;
  // Nothing is said when the INI file cannot be written: the folder is only
  // where the next dialog starts.
  (void)WriteIniDataFolder(Settings().LastDataFolder);
  ShowLoadedDataSet();
}

void DataSetCommands::MHistClick(const std::string& caption) {
  if (!SavePrompt()) return;
  const std::string path = caption.starts_with('&') ? caption.substr(1) : caption;
  if (AcceptDataSetPath(path)) (void)OpenDataFile(path);
}

void DataSetCommands::MAbrirSolClick() {
  CloseSolutionWindows();
  FileDialogRequest request;
  request.Folder = Settings().LastDataFolder;
  request.FilterText = MessageText(SArchiSoluc) + " (" + Shown(DataFileName) + ".R?" "?)";
  request.Pattern = PatternOf(DataFileName) + ".R?" "?";
  const std::optional<std::string> chosen = dialogs_.ChooseFileToOpen(request);
  if (!chosen || chosen->empty()) return;
  if (CheckSolutionFileName(*chosen, DataFilePath) != 1) return;
  if (ReadSolutionFile(*chosen) == 1) workspaces_.OpenSolutionWorkspace();
}

// --- New data set, new solution, general parameters ----------------------------

ParametersResult DataSetCommands::ShowGeneralParametersUntilDone() {
  std::optional<GeneralParametersFields> fields;
  ParametersResult result;
  do {
    result = dialogs_.ShowGeneralParameters(fields);
  } while (result == ParametersResult::Retry);
  return result;
}

bool DataSetCommands::ResetForAnotherDataSet() {
  // What the closing windows say is held until the reset is known: said
  // when it succeeds, dropped with its refusal.
  HeldNotices closing;
  CloseChildWindows();
  closing.Stop();
  if (!workspaces_.ResetWorkTables()) {
    HeldNotices reopening;
    ReopenKeptDataSet();
    return false;
  }
  closing.Show();
  return true;
}

bool DataSetCommands::StartEmptyDataSet() {
  if (!ResetForAnotherDataSet()) return false;
  SetCurrentTag();
  Settings().LastDataFolder = ReadIniDataFolder();
  NameAnonymous();
  DataErrorFlag = 0;
  TimetableModel& model = Model();
  model.ResetModel();
  model.ClearSolution(1);
  return true;
}

void DataSetCommands::FileNew() {
  if (!SavePrompt() || !StartEmptyDataSet()) return;
  SetNewDataSetParameters();
  // Whatever the dialog ends with, the new data set goes on.
  (void)ShowGeneralParametersUntilDone();
  SetLoadedFlags();
  platform::UI().ShowMessage(InformationTitle, MessageText(SHabilDatos), MessageIcon::Exclamation,
                             MessageButtons::Ok);
  workspaces_.ShowDataWorkspace(0);
  workspaces_.OpenSolutionWorkspace();
  workspaces_.UpdateMainCaption();
  workspaces_.SizePanelsForNewDataSet();
}

void DataSetCommands::NuevaSolucClick() {
  if (!Model().DataLoaded) return;
  workspaces_.CommitPendingEdits();
  if (UnsavedEdits || Model().DataModified) {
    if (Ask(FormatMessage(SArchivActModif, Shown(DataFileName)), MessageButtons::YesNo) == MessageAnswer::Yes &&
        !SaveForPrompt()) {
      return;
    }
  }
  // The timetable goes with a Yes: Enter keeps it.
  if (Ask(MessageText(SSolucEliminada), MessageButtons::YesNo, MessageAnswer::No) != MessageAnswer::Yes) return;
  CloseSolutionWindows();
  PreparationStep failed = PreparationStep::None;
  if (PrepareSessionTable(PreparationCaller::NewSolution, &failed) != 1) {
    // The data workspace shows what is wrong with the data.
    if (failed != PreparationStep::BuildSessions) workspaces_.ShowDataWorkspace(0);
    return;
  }
  workspaces_.UpdateMainCaption();
  workspaces_.OpenSolutionWorkspace();
}

void DataSetCommands::MParametrosGeneralesClick() {
  if (ShowGeneralParametersUntilDone() != ParametersResult::Accepted) return;
  // Every workspace is made anew for the new week.
  CloseChildWindows();
  if (workspaces_.ResetWorkTables()) FillDataSetWorkTables(DataFileVersion() >= storage::OldestReadVersion);
  workspaces_.OpenSolutionWorkspace();
}

// --- Saved states ---------------------------------------------------------------

void DataSetCommands::MSalvarestadoactualClick() {
  if (!DataSetOpen()) return;
  // Another copy of the program may take the number found free before this
  // state is written; asked, "No" takes the next free one.
  for (;;) {
    const std::optional<int> number = NextSavedStateNumber(DataFilePath);
    if (!number) return;
    if (*number == 0) {
      platform::UI().ShowMessage(AttentionTitle, MessageText(SLimiteEstados), MessageIcon::Exclamation,
                                 MessageButtons::Ok);
      return;
    }
    const std::string path = SavedStatePath(DataFilePath, *number);
    NoteFile(path, std::nullopt);
    // The writer says why when it fails.
    if (Write(path) != WriteOutcome::OtherName) return;
  }
}

bool DataSetCommands::SaveDataSetSettings() {
  if (DataFilePath.empty()) return false;
  switch (AskBeforeWritingOver(SettingsFilePath(SettingsMode::DataSet, DataFilePath))) {
    case WriteOver::Write: return SaveSettings(SettingsMode::DataSet, DataFilePath);
    case WriteOver::OtherName: return MSalvarDatosComoClick();
    case WriteOver::Cancel: break;
  }
  return false;
}

void DataSetCommands::MRecuperarEstadosAnterioresClick() {
  if (!DataSetOpen()) return;
  dialogs_.ShowSavedStates(*this);
}

void DataSetCommands::RestoreSavedState(const std::string& statePath) {
  if (!SavePrompt()) return;
  if (!platform::FileExists(statePath)) return;
  if (ReplaceDataSet(statePath, DataFilePath) != 1) return;
  // The data set differs from its file until it is saved.
  UnsavedEdits = true;
  ShowLoadedDataSet();
}

// --- Merge and import -----------------------------------------------------------

void DataSetCommands::MAsistenteCombinarHorarios1Click() { RunMergeWizard(); }

void DataSetCommands::MAsistenteCombinarHorarios2Click() {
  if (!SavePrompt()) return;
  CloseChildWindows();
  RunMergeWizard();
}

void DataSetCommands::RunMergeWizard() {
  if (!ResetForAnotherDataSet()) return;
  if (dialogs_.RunMergeWizard() == 0) {
    // Nothing merged: the data set that was open is still the model's.
    ReopenKeptDataSet();
    return;
  }
  TimetableModel& model = Model();
  model.DataLoaded = true;
  model.SolutionPresent = true;
  model.DataModified = true;
  model.KeysPending = true;
  model.SessionsReorganised = false;
  UnsavedEdits = true;
  for (CellLayoutEntry& entry : CellLayouts) entry.Layout.LinesPerCell = 1;
  ShowEveryHourInLayouts();
  workspaces_.OpenSolutionWorkspace();
  // The merged data set exists only in memory, named anonimo.dat.
  if (Settings().LastDataFolder.empty()) Settings().LastDataFolder = platform::StartFolder();
  NameAnonymous();
  workspaces_.UpdateMainCaption();
  workspaces_.FocusDataWorkspace();
  workspaces_.UpdateReorganiseCheck();
}

bool DataSetCommands::RunImporter(ImporterKind kind) {
  // The model was emptied and DataErrorFlag cleared before the wizard.
  TimetableModel& model = Model();
  model.Parameters.HalfHourMode = 0;
  // Whatever the dialog ends with, the import goes on with the week it shows.
  (void)ShowGeneralParametersUntilDone();
  // DataLoaded waits for the imported tables, so that the automatic copy
  // never writes a data set half imported.
  model.SolutionPresent = false;
  model.DataModified = false;
  model.SessionsReorganised = false;
  model.KeysPending = true;
  UnsavedEdits = false;
  workspaces_.UpdateMainCaption();
  platform::UI().SetStatusText(MessageText(SImportando));
  bool imported = false;
  {
    const platform::BusyCursor busy;
    imported = dialogs_.RunImporter(kind);
  }
  platform::UI().SetStatusText("");
  return imported;
}

void DataSetCommands::MImportardatosClick() {
  if (!SavePrompt() || !StartEmptyDataSet()) return;
  TimetableModel& model = Model();
  // Nothing is loaded until an importer has filled the model, so that the
  // automatic copy never writes the emptied one over the last good copy.
  model.DataLoaded = false;
  model.SolutionPresent = false;
  workspaces_.UpdateMainCaption();

  const int tag = dialogs_.RunImportWizard();
  if (tag < 0) {
    EndWithoutDataSet();
    return;
  }
  model.Parameters.LockEntityNames = 1;
  ImporterKind kind = ImporterKind::Management;
  switch (tag) {
    case 0:
    case 3:
    case 6:
    case 20: break;
    case 1: kind = ImporterKind::PreviousEdition; break;
    case 2: kind = ImporterKind::Groups; break;
    default:
      // A converter that has not said it finished left nothing to import.
      if (ReadIniConverterState() < 1) {
        EndWithoutDataSet();
        return;
      }
      break;
  }
  if (!RunImporter(kind)) {
    EndWithoutDataSet();
    return;
  }

  model.ClearSolution(1);
  SetLoadedFlags();
  // The data workspace commits the imported tables into the model.
  workspaces_.ShowDataWorkspace(1);
  UnsavedEdits = true;
  workspaces_.UpdateMainCaption();
  workspaces_.SizePanelsForNewDataSet();
  workspaces_.FocusDataWorkspace();
  if (PrepareSessionTable(PreparationCaller::ImportEnd) == 1) workspaces_.OpenSolutionWorkspace();
}
