#include "app/widgets/ProgramIcon.h"

// The resources are linked from a static library: they register when first asked for.
static void InitResources() {
  Q_INIT_RESOURCE(resources);
}

QIcon ProgramIcon() {
  static const bool once = (InitResources(), true);
  (void)once;
  return QIcon(QStringLiteral(":/zevrotool.svg"));
}
