/*
 * Keeps process-wide slots for hooks that other modules install: the data and solution workspace
 * factories with their table layout, window launchers keyed by name with optional availability
 * checks, the import wizard and importer runners, and a generation starter. Each slot is a
 * function-local static, built on first use. Setters replace a slot's contents and getters return
 * a reference to it.
 */
#include "shell/hosted_windows.h"

#include <map>

#include "generation/run_generation.h"

namespace {

DataWorkspaceFactory& DataFactory() {
  static DataWorkspaceFactory factory;
  return factory;
}

SolutionWorkspaceFactory& SolutionFactory() {
  static SolutionWorkspaceFactory factory;
  return factory;
}

struct Launcher {
  WindowLauncher Open;
  LauncherAvailability Available;
};

// std::less<> lets find take a string_view without first building a std::string.
std::map<std::string, Launcher, std::less<>>& Launchers() {
  static std::map<std::string, Launcher, std::less<>> launchers;
  return launchers;
}

ImportWizardRunner& ImportWizardSet() {
  static ImportWizardRunner wizard;
  return wizard;
}

ImporterRunner& ImporterSet() {
  static ImporterRunner importer;
  return importer;
}

WorkTablesLayout& Layout() {
  static WorkTablesLayout layout;
  return layout;
}

GenerationStarter& Starter() {
  static GenerationStarter starter;
  return starter;
}

}  // namespace

void SetDataWorkspaceFactory(DataWorkspaceFactory factory, WorkTablesLayout layout) {
  DataFactory() = std::move(factory);
  Layout() = std::move(layout);
}
void SetSolutionWorkspaceFactory(SolutionWorkspaceFactory factory) { SolutionFactory() = std::move(factory); }
const DataWorkspaceFactory& DataWorkspaceMaker() { return DataFactory(); }
const WorkTablesLayout& WorkTablesLayoutMaker() { return Layout(); }
const SolutionWorkspaceFactory& SolutionWorkspaceMaker() { return SolutionFactory(); }

void SetWindowLauncher(std::string_view window, WindowLauncher launcher, LauncherAvailability available) {
  // An empty launcher removes the entry, so SetWindowLauncher(name, {}, {}) unregisters that
  // window.
  if (launcher) {
    Launchers()[std::string(window)] = Launcher{std::move(launcher), std::move(available)};
  } else if (const auto at = Launchers().find(window); at != Launchers().end()) {
    Launchers().erase(at);
  }
}

const WindowLauncher* FindWindowLauncher(std::string_view window) {
  const auto at = Launchers().find(window);
  return at == Launchers().end() ? nullptr : &at->second.Open;
}

bool WindowLauncherAvailable(std::string_view window, const QWidget* owner) {
  const auto at = Launchers().find(window);
  if (at == Launchers().end()) return false;
  // A launcher registered without an availability check counts as available for every owner.
  return !at->second.Available || at->second.Available(owner);
}

void SetImportWizard(ImportWizardRunner wizard) { ImportWizardSet() = std::move(wizard); }
void SetImporter(ImporterRunner importer) { ImporterSet() = std::move(importer); }
const ImportWizardRunner& ImportWizardOf() { return ImportWizardSet(); }
const ImporterRunner& ImporterOf() { return ImporterSet(); }

void SetGenerationStarter(GenerationStarter starter) { Starter() = std::move(starter); }

void StartGenerationRun(std::string_view mode) {
  // When no starter has been set, the run goes straight to RunGeneration.
  if (Starter()) {
    Starter()(mode);
  } else {
    RunGeneration(mode);
  }
}
