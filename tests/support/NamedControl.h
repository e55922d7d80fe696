#pragma once
// Window tests reach a window's controls by the names its form gives them.
#include <QString>
#include <QWidget>
#include <QtGlobal>

// The control of that name and type below Root; the test program stops when there is none.
template <class T>
T* NamedControl(const QWidget& root, const char* name) {
  T* control = root.findChild<T*>(QString::fromLatin1(name));
  if (!control) qFatal("no control %s", name);
  return control;
}
