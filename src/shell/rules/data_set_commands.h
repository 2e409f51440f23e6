// The commands that create, open, save and replace the open data set: new,
// open, save, save as, the recent files, saved states, a new solution, the
// general parameters, the merge of two timetables and the import. Each
// offers to save what the user would lose, reads or builds the new data set,
// and shows it.
//
// They hold to three rules whatever the user answers and whatever the disk
// does:
//   - Nothing replaces the open data set until its successor has been read
//     whole: a file that cannot be read, or is refused, leaves the open data
//     set, its file name and its windows exactly as they were.
//   - A save that fails, or that the user declines, ends the command that
//     asked for it, so that the unsaved data set is not replaced; the data
//     set stays marked as modified.
//   - Only a save of the data set to its own file clears the unsaved-changes
//     flags: a saved state or any other copy leaves them, so the user is
//     still asked before the data set is replaced.
//
// The controller has no window of its own. It asks the person through
// platform::UI() (message boxes) and DataSetDialogs (file choices and the
// dialogs of other areas), and has the main window close and show its
// workspaces through DataSetWorkspaces. The main window implements the
// second and owns the controller; the Qt dialogs implement the first (tests
// script both).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/preparation/session_regeneration.h"
#include "shell/rules/general_parameters.h"

class DataSetCommands;

// What the data-set commands need of the main window and its workspaces.
class DataSetWorkspaces {
 public:
  virtual ~DataSetWorkspaces() = default;

  // Closes and frees the side panels, the data workspace and every solution
  // window. The commands clear WindowEventsEnabled around it.
  virtual void CloseChildWindows() = 0;
  // Closes and frees every solution window only (a new solution, a legacy
  // solution file); the commands clear WindowEventsEnabled around it.
  virtual void CloseSolutionWindows() = 0;
  // Re-creates the working tables empty (work_tables.h ResetWorkTables);
  // false, with the tables as they were, after the message of what failed
  // unless `sayFailure` is false.
  [[nodiscard]] virtual bool ResetWorkTables(bool sayFailure = true) = 0;
  // Fills the working tables from the model as the data workspace shows
  // them (hosted_windows.h WorkTablesLayout); false after the message of
  // the table that could not be written.
  [[nodiscard]] virtual bool LayOutWorkTables() { return true; }
  // Shows the data workspace, creating it when there is none: with tag 0 it
  // loads its tables from the model, with 1 it commits the working tables
  // (an import) into the model.
  virtual void ShowDataWorkspace(int tag) = 0;
  // Opens a solution window in the first free slot (the data workspace
  // first when there is none).
  virtual void OpenSolutionWorkspace() = 0;
  // Gives the keyboard focus to the data workspace.
  virtual void FocusDataWorkspace() = 0;
  // The caption from DataFilePath, whose parts the commands have already
  // split (SplitDataFilePath).
  virtual void UpdateMainCaption() = 0;
  // Records DataFilePath among the recent files, rebuilds their menu items
  // and sets LastDataFolder to its folder.
  virtual void UpdateRecentFiles() = 0;
  // The check mark of "&Reorganizar automáticamente" from AutoReorganise.
  virtual void UpdateReorganiseCheck() = 0;
  // The menus of a main window without a data set (MenuInicio).
  virtual void ShowStartMenu() = 0;
  // The side panel as wide as the main window less 500 and the solution
  // panel half its height, as a new or imported data set starts.
  virtual void SizePanelsForNewDataSet() = 0;
  // The solution panel at the height the settings just read give it (a
  // height out of the window's bounds fitted to it).
  virtual void ApplyPanelSettings() = 0;
  // The data workspace's rows being typed put into the model, before the
  // model is written anywhere.
  virtual void CommitPendingEdits() {}
  // Before the data set is written: a session table that no longer fits
  // the lines rebuilt from them through `sync`, its placements carried over,
  // and the windows showing the rebuilt timetable.
  virtual void BringSessionsInStep(SessionsInStep& sync) { static_cast<void>(sync.Bring()); }
  // After a write that failed, the timetable the rebuild replaced is back:
  // the windows show it again.
  virtual void SessionsPutBack() {}
};

// A file dialog as a command opens it.
struct FileDialogRequest {
  std::string Folder;            // where it starts
  std::string FileName;          // the name it proposes (save dialogs)
  std::string FilterText;        // what the filter is called (Windows-1252)
  std::string Pattern;           // the names it shows, matched without regard to case
  std::string DefaultExtension;  // added to a typed name without one (save dialogs)
  // The path the save writes for the path chosen, which the dialog asks
  // before replacing (save dialogs).
  std::function<std::string(const std::string& path)> Completed;
};

// The import wizard's results that choose an importer.
enum class ImporterKind {
  Management,        // the school-management exchange tables (ImportardatosGestion)
  PreviousEdition,   // the previous edition's tables (ImportarDatosGestionV10)
  Groups,            // groups from the exchange tables (ImportarDatosGrupos)
};

// What the data-set commands ask of the person beyond message boxes, and
// the dialogs of other areas they open.
class DataSetDialogs {
 public:
  virtual ~DataSetDialogs() = default;

  // The chosen file's path; none when the dialog was cancelled.
  virtual std::optional<std::string> ChooseFileToOpen(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> ChooseFileToSave(const FileDialogRequest& request) = 0;

  // Shows the general-parameters dialog (TFormParaGen) once and gives how it
  // closed. `fields` is empty the first time (the dialog shows the model's
  // values); after a retry it holds what the fields held when the dialog
  // closed, and the dialog shows that again. On return it holds what the
  // fields held.
  virtual ParametersResult ShowGeneralParameters(std::optional<GeneralParametersFields>& fields) = 0;

  // The merge wizard (TFormAsistenteFundirHorarios): its Tag, 0 when no
  // merge was done. A merge done has made the merged data set the current
  // model.
  virtual int RunMergeWizard() = 0;
  // The import wizard (TFormAsistenteImportarDatos): its Tag, below 0 when
  // it was cancelled.
  virtual int RunImportWizard() = 0;
  // Fills the working tables from what the import wizard left; false after
  // the message of what stopped it, when nothing may be imported.
  [[nodiscard]] virtual bool RunImporter(ImporterKind kind) = 0;

  // The saved-states dialog (TFormEstados); its restore button calls
  // `commands`.RestoreSavedState.
  virtual void ShowSavedStates(DataSetCommands& commands) = 0;
};

class DataSetCommands {
 public:
  DataSetCommands(DataSetWorkspaces& workspaces, DataSetDialogs& dialogs);

  // --- The commands -----------------------------------------------------

  // "&Nuevo horario": an empty data set named anonimo.dat in the last data
  // folder, with a week of 5 days of 6 hours that the general-parameters
  // dialog then lets the user change.
  void FileNew();
  // "&Abrir horario...": a data set chosen in a file dialog. A file without
  // the extension ".DAT" (any case) is refused with "La extensión debe ser
  // 'DAT'".
  void FileOpen();
  // A recent-file item; `caption` is the item's path (a leading "&" is not
  // part of it).
  void MHistClick(const std::string& caption);
  // "&Salvar horario": writes the data set to its file, or asks for a name
  // while it is anonimo.dat.
  void MSalvarDatosClick();
  // "Salvar horario &como...": writes the data set under a name chosen in a
  // file dialog (always with the extension ".DAT"); the notes file follows.
  // True when it was written.
  bool MSalvarDatosComoClick();
  // "Salvar &estado actual": writes the next saved state (saved_states.h).
  void MSalvarestadoactualClick();
  // "Recuperar es&tados anteriores": the saved-states dialog.
  void MRecuperarEstadosAnterioresClick();
  // "N&ueva Solución": a new, unplaced session table for the open data set.
  void NuevaSolucClick();
  // "&Parámetros generales": the dialog; accepted, every workspace is made
  // anew for the new week.
  void MParametrosGeneralesClick();
  // The merge from the menu without a data set, and from the one with a
  // data set (which first offers to save and closes the workspaces).
  void MAsistenteCombinarHorarios1Click();
  void MAsistenteCombinarHorarios2Click();
  // "Importar horarios": after the save prompt, the import wizard on an
  // emptied data set; its result chooses the importer, which runs after the
  // general parameters of the new data set have been shown. The imported
  // working tables then become the data set, named anonimo.dat and unsaved.
  // A cancelled wizard, a converter that did not finish and a failed
  // importer leave no data set open.
  void MImportardatosClick();
  // A legacy solution file for a data set of a version older than "H",
  // chosen among the files named like the data set with an extension
  // beginning with "R".
  void MAbrirSolClick();

  // --- What the commands are made of ------------------------------------

  // Only while UnsavedEdits is set: "Archivo actual (%s) ha sido
  // modificado. ¿Salvar?" with Yes, No and Cancel. True when the command
  // goes on: No, or Yes and the data set was saved. Cancel, and a save that
  // failed or was declined, end the command.
  [[nodiscard]] bool SavePrompt();

  // Writes the open data set to `path`, or to DataFilePath when empty. A
  // file named anonimo.dat is written only after "Es recomendable guardar
  // el archivo con un nombre distinto de ANONIMO. ¿Salvar?" is answered
  // Yes. A write to DataFilePath is a save: it clears DataModified and
  // UnsavedEdits, records the recent file and writes the data set's
  // settings file. A write anywhere else (a saved state, a copy) changes
  // none of them. A file that another program has written since this one
  // last read or saved it (the data set's, its settings file, a saved
  // state's) is written over only after a question that names it, whose
  // Enter and Escape write nothing: Yes writes over it, No saves under
  // another name (Save As), Cancel writes nothing. 1 on success; 0 when declined or cancelled, or after the
  // writer's message.
  [[nodiscard]] int WriteDataFile(const std::string& path = {});

  // WriteDataFile of the file `path` that is written to `writePath` first,
  // where it waits until `place` has put it at `path` (after what else has
  // to succeed first): the question about anonimo.dat goes by `path`, and
  // only once `place` has succeeded is a write to DataFilePath a save.
  // 1 then; 0 when declined, after the writer's message, or when `place`
  // failed (after its message), the data set's flags as they were.
  [[nodiscard]] int WriteStagedDataFile(const std::string& writePath, const std::string& path,
                                        const std::function<bool()>& place);

  // Reads the data set in `path` and, only when it has been read whole,
  // closes the child windows, re-creates the working tables and makes it
  // the open data set, named `path`, with the settings of its settings
  // file. 1 on success; 0 after the reader's message, the open data set,
  // its name and its windows untouched.
  [[nodiscard]] int LoadDataFile(const std::string& path);

  // LoadDataFile, then the data set shown as every command that opens one
  // shows it: the data workspace, a solution window (or the legacy solution
  // file of an old data set), the caption and the focus. 1 on success; 0
  // after the reader's message, the open data set untouched.
  [[nodiscard]] int OpenDataFile(const std::string& path);

  // OpenDataFile of a data set fetched into `readPath` that is to become
  // the data set `path`. Only once it has been read whole, and the open one
  // closed, does `place` put the fetched files in their places; when it
  // cannot (false, after its message, if any), or the read fails, the open
  // data set and every file it has stay as they were. A refused read's
  // message ends with `refusalNote`: which file was fetched and what was kept.
  [[nodiscard]] int OpenFetchedDataFile(const std::string& readPath, const std::string& path,
                                        const std::function<bool()>& place, std::string_view refusalNote);

  // Writes the open data set's settings file (its cell layouts), as
  // "Configurar celda" and the language editor do; asked first like a
  // save when another program has written it since. True when written.
  bool SaveDataSetSettings();

  // The restore button of the saved-states dialog: after the save prompt,
  // reads the state in `statePath` in place of the open data set. The data
  // set keeps its own file name, so that a save never overwrites the state,
  // and counts as modified. Nothing for a state file that has vanished.
  void RestoreSavedState(const std::string& statePath);

 private:
  // Declined: the data set is not to be saved as anonimo.dat; Cancelled:
  // not to be saved over a file another program wrote; OtherName: to be
  // written under another name than that file's (a write that is not the
  // data set's save, whose other name is Save As).
  enum class WriteOutcome { Written, Declined, Failed, Cancelled, OtherName };
  WriteOutcome Write(const std::string& target, const std::string& writePath = {},
                     const std::function<bool()>& place = {});
  bool SaveForPrompt();
  void CloseChildWindows();
  void CloseSolutionWindows();
  void SetDataFilePath(const std::string& path);
  // The data set's file: anonimo.dat in LastDataFolder.
  void NameAnonymous();
  // Closes the child windows and re-creates the working tables, then empties
  // the model for a data set of the current tag named anonimo.dat in the INI
  // file's data folder. False when the tables could not be re-created: the
  // open data set is shown again.
  [[nodiscard]] bool StartEmptyDataSet();
  int ReplaceDataSet(const std::string& readPath, const std::string& dataPath,
                     const std::function<bool()>& place = {}, std::string_view refusalNote = {});
  void ShowLoadedDataSet();
  // The general-parameters dialog again after every retry; how it closed.
  ParametersResult ShowGeneralParametersUntilDone();
  void RunMergeWizard();
  // The importer's own steps: the new data set's week and flags, then the
  // importer with "Importando" in the status line and the busy cursor.
  [[nodiscard]] bool RunImporter(ImporterKind kind);
  void ReopenKeptDataSet();
  // Closes the child windows and re-creates the working tables for another
  // data set; false, the open data set shown again, when the tables could
  // not be re-created. On a data folder with no room left the windows that
  // close, the reset and the windows that open again would each fail on
  // their tables: the reset's refusal, which names the folder, is then the
  // one message.
  [[nodiscard]] bool ResetForAnotherDataSet();
  void EndWithoutDataSet();

  DataSetWorkspaces& workspaces_;
  DataSetDialogs& dialogs_;
};
