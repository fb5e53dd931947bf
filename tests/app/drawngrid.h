#pragma once
// A time-height graph with its grid drawn, as the split view shows it: the
// graph settings dialogs must erase the grid before they move its lines.
#include "display/canvas.h"
#include "display/cloudgrid.h"
#include "model/graphstate.h"
#include "model/menustate.h"
#include "model/records.h"
#include "model/settings.h"

namespace nb::testutil {

struct DrawnGrid {
    Canvas pic{200, 100};
    GraphState st;
    Settings s;
    CurrentMessage msg;
    MenuState menus;
    CloudGrid grid{pic, st, s, msg};
    DrawnGrid() {
        s.Cloud_Show_Grid = 1;
        st.CloudRowLow = 0;
        st.CloudRowHigh = 50;
        grid.toggleCloudGrid();
    }
};

}  // namespace nb::testutil
