#pragma once
// The sky-condition window with everything that feeds it, as the main window
// holds them: settings, menu marks, the status bar, the instant values, the
// main sky panel with its logic, and the link between them and the window.
#include <QApplication>
#include <string>

#include "app/skywindowlink.h"
#include "displayrig.h"
#include "eventwait.h"
#include "app/statusbar.h"
#include "display/instantvalues.h"
#include "display/skycondition.h"
#include "display/skypanel.h"
#include "display/skywindow.h"
#include "link/instrument.h"
#include "platform/beeper.h"

namespace nb::testutil {

struct SkyFixture {
    Settings settings;
    MenuState menus;
    GraphState graph;
    CurrentMessage message;
    InstrumentParams params;
    CountingBeeper beeper;
    StatusBarModel panels{beeper, [] { return false; }};
    SkyCondition layers;
    SkyPanel panel;
    SkyConditionDisplay sky{layers, settings.Cloud_Amount, settings.CEILOMETER, panel};
    ValuesRig rig{settings, graph, message, params, &panels, sky};
    InstantValues& values = rig.values;
    std::string title = "NUBIRON - Port 1";
    int closedCalls = 0;
    SkyWindow window{settings, menus, [this] { ++closedCalls; }};
    SkyWindowLink link{window, menus, settings, title, values, panels, sky};

    // Three layers of cloud in the record and on the main panel.
    void someClouds() {
        layers.Valid = 1;
        layers.Amount = {2, 5, 8, 0, 0};
        layers.Height = {" 045", " 120", " 300", " ///", " ///"};
        sky.updateSkyConditionDisplay();
    }
};

}  // namespace nb::testutil
