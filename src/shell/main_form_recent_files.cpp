// The recent files: recorded in the program-wide settings, shown in the
// two Historia menus.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>

#include "platform/qt/qt_text.h"
#include "shell/main_form.h"
#include "storage/open_data_set.h"
#include "storage/settings_file.h"

namespace {

// The widest a "Historia" item is, in characters of the menu's font.
constexpr int kHistoryItemChars = 70;

}  // namespace

void TMainForm::UpdateRecentFiles() {
  SplitDataFilePath();
  RecordRecentFile(Settings().RecentFiles, DataFilePath);
  RebuildHistoryItems();
  Settings().LastDataFolder = FolderOfPath(DataFilePath);
}

void TMainForm::RebuildHistoryItems() {
  const std::vector<std::string> recent = RecentFileList(Settings().RecentFiles);
  for (const auto* items : {&startHistory_, &dataHistory_}) {
    for (std::size_t i = 0; i < items->size(); ++i) {
      QAction* item = (*items)[i];
      const bool shown = i < recent.size();
      const std::string path = shown ? recent[i] : std::string();
      // The path's own bytes open the file; the text only shows it (a byte
      // that is not UTF-8 made visible; "&" would mark a shortcut).
      item->setData(QByteArray::fromStdString(path));
      // A long path is shortened in its middle, keeping where it starts and
      // the file's name, so that the menu stays narrow; the tooltip holds it
      // whole.
      const QString whole = platform::PathToQString(path);
      const QFontMetrics metrics(item->font().resolve(QApplication::font("QMenu")));
      QString text = metrics.elidedText(whole, Qt::ElideMiddle, metrics.averageCharWidth() * kHistoryItemChars);
      item->setText(text.replace(QLatin1Char('&'), QLatin1String("&&")));
      item->setToolTip(whole);
      item->setVisible(shown);
    }
  }
}
