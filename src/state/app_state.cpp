/*
 * Defines the app record; reset closes its streams, then reinitialises the fields.
 */
#include "state/app_state.h"

AppState app;

void resetAppState() {
  app.outStream.close();
  app.demStream.close();
  static_cast<AppFields&>(app) = AppFields{};
}
