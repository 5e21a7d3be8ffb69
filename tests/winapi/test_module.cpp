// Loaded by the module tests: one exported function and nothing else.
extern "C" __attribute__((visibility("default"))) int winapi_test_answer() {
  return 42;
}
