// A test fixture for plug-in code that calls the host: the fake host bound
// as the plug-in's host services, the player list's state kept out of other
// tests' way, and the tagging settings at their defaults before and after.
#pragma once

#include <gtest/gtest.h>

#include "host/hostapi.h"
#include "support/fake_host.h"
#include "support/list_state.h"
#include "tagging/plsettings.h"

class bound_host_test : public ::testing::Test {
 protected:
  fake_host fake;
  player_list_scope list;

  void SetUp() override {
    ASSERT_TRUE(bind_start_services(fake_host::resolve));
    bind_other_services(fake_host::resolve);
    tplsettings = tagging_settings{};
  }
  void TearDown() override {
    unbind_services();
    tplsettings = tagging_settings{};
  }
};
