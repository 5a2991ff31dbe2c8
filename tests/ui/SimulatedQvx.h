// The program on COM 3 against an in-process simulated QVX, through the whole
// stack: the link component registered with the built tool in the test's own
// home, the simulator's pty entered as com3, channels frozen, and every box
// answered Yes or OK.
#pragma once

#include "tests/ui/UiTestSupport.h"

#include "sim/QvxSimulator.h"

#include <memory>

class SimulatedQvxProgram : public RunningProgram {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<qvxsim::Simulator> sim;
};
