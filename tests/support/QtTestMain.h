#pragma once
// Window test programs hold several Qt Test classes, one file each; every file registers its class
// with ZT_QTEST and the shared main runs them in turn under the application object.
#include <QTest>
#include <functional>
#include <vector>

using TQtTestRun = std::function<int(int argc, char** argv)>;
std::vector<TQtTestRun>& QtTests();

template <class T>
bool RegisterQtTest() {
  QtTests().push_back([](int argc, char** argv) {
    T test;
    return QTest::qExec(&test, argc, argv);
  });
  return true;
}

#define ZT_QTEST(Class) [[maybe_unused]] static const bool Class##Registered = RegisterQtTest<Class>();
