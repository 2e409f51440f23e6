// What the tests of windows share: finding a window's components by the
// names they carry, as the user's language files and the tests know them.
#pragma once

#include <QObject>
#include <QString>
#include <gtest/gtest.h>

// The child of `parent` named `name` of type T; fails the test (and answers
// nullptr) when there is none or more than one.
template <class T>
T* FindNamed(const QObject* parent, const QString& name) {
  const QList<T*> found = parent->findChildren<T*>(name);
  EXPECT_EQ(found.size(), 1) << "components named " << name.toStdString();
  return found.size() == 1 ? found.front() : nullptr;
}
