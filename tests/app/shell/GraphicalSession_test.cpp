// The program without a display says so in one line and ends; a Wayland session gets its platform.
#include "support/QtTestMain.h"

#include "app/shell/GraphicalSession.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Sets the three variables for one case and puts them back afterwards.
class TSessionVariables {
 public:
  // Whether a variable was set is stored beside its value, because qgetenv gives an empty array
  // both for an unset variable and for an empty one.
  TSessionVariables() {
    for (const char* name : kNames) FSaved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
  }
  // Unset variables are removed again and not left empty, since the code under test may tell the
  // two apart.
  ~TSessionVariables() {
    for (const auto& v : FSaved)
      if (v.Set)
        qputenv(v.Name, v.Value);
      else
        qunsetenv(v.Name);
  }
  // A null value means the variable is to be absent, which lets the case table write an unset
  // variable as nullptr.
  static void Set(const char* name, const char* value) {
    if (value)
      qputenv(name, value);
    else
      qunsetenv(name);
  }
  static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

 private:
  struct TSaved {
    const char* Name;
    QByteArray Value;
    bool Set;
  };
  std::vector<TSaved> FSaved;
};

}  // namespace

// Tests the choice of platform inside this process, by changing its environment, and the refusal
// in a child process, where the exit code and the output can be seen.
class TGraphicalSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void theSessionChoosesThePlatform() {
    struct Case {
      const char *display, *wayland, *platform;
      bool ok;
      const char* chosen;  // QT_QPA_PLATFORM afterwards
    };
    // With both displays present the result is "wayland;xcb", a list Qt tries from left to right,
    // so X11 remains as a fallback. With only an X display the variable stays unset and Qt picks
    // its default.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false, nullptr},
        {":0", nullptr, nullptr, true, nullptr},
        {nullptr, "wayland-0", nullptr, true, "wayland"},
        {":0", "wayland-0", nullptr, true, "wayland;xcb"},
        // A platform named by the user is taken as it is.
        {nullptr, nullptr, "offscreen", true, "offscreen"},
        {":0", "wayland-0", "xcb", true, "xcb"},
    };
    for (const Case& c : cases) {
      // Made anew for each case, so its destructor restores the environment even when a failed
      // comparison returns early.
      TSessionVariables keep;
      TSessionVariables::Set("DISPLAY", c.display);
      TSessionVariables::Set("WAYLAND_DISPLAY", c.wayland);
      TSessionVariables::Set("QT_QPA_PLATFORM", c.platform);
      std::string message;
      QCOMPARE(PrepareGraphicalSession(message), c.ok);
      // The message is filled exactly when the session is refused, so an accepted one must leave
      // it empty.
      QCOMPARE(message.empty(), c.ok);
      QCOMPARE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), c.chosen != nullptr);
      if (c.chosen) QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.chosen));
    }
  }

  void theProgramWithoutADisplaySaysSoAndEnds() {
    QString program = qEnvironmentVariable("ZT_BUILD_DIR") + QStringLiteral("/bin/zevrotool");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed from the child's environment only; this process keeps the platform it runs on.
    for (const char* name : TSessionVariables::kNames) env.remove(QString::fromLatin1(name));
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(program, {});
    QVERIFY2(run.waitForFinished(30000), qPrintable(program));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 1);
    const QByteArray said = run.readAllStandardError();
    // One line feed means one line, so extra complaints from Qt about a missing platform would
    // fail here.
    QCOMPARE(said.count('\n'), 1);
    QVERIFY2(said.contains("needs a graphical session"), said.constData());
    QVERIFY(run.readAllStandardOutput().isEmpty());
  }
};

ZT_QTEST(TGraphicalSessionTest)

#include "GraphicalSession_test.moc"
