// The engine's defaults of the settings object and its parameter map.
#include <gtest/gtest.h>

#include "Orbwell/AppSettings.h"

namespace {

// Pins the values a freshly built AppSettings holds and how its parameter map treats repeated
// names, with a new object in each test so nothing carries over.
TEST(AppSettingsTest, EngineDefaults) {
  AppSettings settings;
  EXPECT_EQ(settings.drawingAreaWidth, 1280);
  EXPECT_EQ(settings.drawingAreaHeight, 720);
  EXPECT_EQ(settings.aspectMode, AppSettings::KeepRatio);
  EXPECT_FALSE(settings.grabMouse);
  EXPECT_TRUE(settings.parameters.empty());
  EXPECT_EQ(settings.loadingColours[0], ThreeFloats(0, 0, 0));
  EXPECT_EQ(settings.loadingColours[1], ThreeFloats(1, 0.5f, 0.5f));
  EXPECT_EQ(settings.loadingColours[2], ThreeFloats(0, 0, 1));
  EXPECT_EQ(settings.loadingColours[3], ThreeFloats(0, 0, 0));
}

TEST(AppSettingsTest, FirstValueOfAParameterStays) {
  AppSettings settings;
  settings.cmdLineParameterFound(L"width", L"800");
  // The second width is dropped, so the map ends with two keys and width still at 800.
  settings.cmdLineParameterFound(L"width", L"1024");
  settings.cmdLineParameterFound(L"window", L"");
  EXPECT_EQ(settings.parameters.size(), 2u);
  EXPECT_EQ(settings.parameters[L"width"], L"800");
  // Uses count because operator[] would insert a missing key and so hide its absence.
  EXPECT_EQ(settings.parameters.count(L"window"), 1u);
}

}  // namespace
