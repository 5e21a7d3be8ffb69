// A shared library that loads but is no Borvin plug-in: it exports neither
// StartBorvinProc nor StopBorvinProc.
extern "C" __attribute__((visibility("default"))) int StartPluginProc() {
  return 0;
}
