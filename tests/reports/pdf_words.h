// Reading a PDF back with poppler's tools: a tool's output, and the words
// of each page where pdftotext -bbox places them.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pdf_words {

// The standard output of a poppler tool; fails the test when it fails.
inline QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  const bool finished = process.waitForFinished(30000);
  EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
      << program.toStdString() << ": " << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

struct Word {
  QString text;
  double xMin, yMin, xMax, yMax;  // points from the page's top left
};

// The words of each page, as pdftotext -bbox places them.
inline std::vector<std::vector<Word>> Words(const std::string& pdf) {
  const QString html = RunTool("pdftotext", {"-bbox", QString::fromStdString(pdf), "-"});
  std::vector<std::vector<Word>> pages;
  const QRegularExpression page("<page "), word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (const QString& part : html.split(page).mid(1)) {
    std::vector<Word>& words = pages.emplace_back();
    for (auto match = word.globalMatch(part); match.hasNext();) {
      const QRegularExpressionMatch m = match.next();
      words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble()});
    }
  }
  return pages;
}

// The first word of that text starting right of `rightOf`.
inline std::optional<Word> First(const std::vector<Word>& words, const QString& text, double rightOf = -1) {
  for (const Word& w : words) {
    if (w.text == text && w.xMin > rightOf) return w;
  }
  return std::nullopt;
}

// Expects the word inside a cell of a timetable grid: across the column from
// the day's name to the next day's, down the row from the hour's label to the
// next hour's. The hour labels are the first words of their text left of
// Monday's column and below the day names.
inline void ExpectInCell(const std::vector<Word>& words, const Word& word, const Word& monday, const Word& day,
                         const Word& nextDay, const QString& hour, const QString& nextHour) {
  std::optional<Word> top, bottom;
  for (const Word& w : words) {
    if (w.xMax > monday.xMin || w.yMin < monday.yMax) continue;
    if (w.text == hour && !top) top = w;
    if (w.text == nextHour && !bottom) bottom = w;
  }
  ASSERT_TRUE(top && bottom);
  EXPECT_GE(word.xMin, day.xMin - 3);
  EXPECT_LE(word.xMax, nextDay.xMin);
  EXPECT_GE(word.yMin, top->yMin - 1);
  EXPECT_LE(word.yMax, bottom->yMin);
}

}  // namespace pdf_words
