// What a file dialog lists, as the tests of its language read it.
#pragma once

#include <QString>
#include <QStringList>
#include <QTest>
#include <QTreeView>
#include <map>

// What a file list shows once it holds at least `expected` rows: the column
// titles, and by name the texts of the other columns.
struct FileDialogListing {
  QStringList Headings;
  std::map<QString, QStringList> Rows;
};
inline FileDialogListing ListedInDetail(const QTreeView& view, int expected = 0) {
  const QAbstractItemModel& list = *view.model();
  (void)QTest::qWaitFor([&] { return list.rowCount(view.rootIndex()) >= expected; });
  const QModelIndex root = view.rootIndex();
  FileDialogListing listing;
  for (int column = 0; column < list.columnCount(root); ++column) {
    listing.Headings << list.headerData(column, Qt::Horizontal).toString();
  }
  for (int row = 0; row < list.rowCount(root); ++row) {
    QStringList& texts = listing.Rows[list.index(row, 0, root).data().toString()];
    for (int column = 1; column < list.columnCount(root); ++column) {
      texts << list.index(row, column, root).data().toString();
    }
  }
  return listing;
}

// The row of a file list that shows `name`; invalid when none does, or more
// than one.
inline QModelIndex ListedRow(const QTreeView& view, const QString& name) {
  const QAbstractItemModel& list = *view.model();
  const QModelIndexList rows =
      list.match(list.index(0, 0, view.rootIndex()), Qt::DisplayRole, name, 2, Qt::MatchExactly);
  return rows.size() == 1 ? rows.front() : QModelIndex();
}
