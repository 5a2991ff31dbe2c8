/*
 * Gives the test's home its own component registry and ports folder, registers the link component
 * there, and starts the simulator on COM 3 before the test body runs.
 */
#include "tests/ui/SimulatedQvx.h"

#include <cstdlib>
#include <filesystem>

void SimulatedQvxProgram::SetUp()
{
    RunningProgram::SetUp();
    const std::string ports = m_home + "/ports";
    std::filesystem::create_directories(ports);
    setenv("VESK_COM_REGISTRY", (m_home + "/classes.reg").c_str(), 1);
    setenv("VESK_PORTS_DIR", ports.c_str(), 1);
    const std::string command =
        std::string("'") + VESK_REGSVR + "' '" + VESK_COM_LIBRARY + "' > '" + m_home + "/regsvr.log' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "registering the link component failed";
    WriteSettings("[Communications]\nComm Port=3\n");

    qvxsim::Options options;
    options.comNumber = 3;
    options.portsDir = ports;
    sim = std::make_unique<qvxsim::Simulator>(options);
    ASSERT_TRUE(sim->Start());
    sim->FreezeChannels(true);
    // The low four bits of the type hold the button set; masking keeps icon flags from hiding a
    // Yes/No box.
    m_boxes.answer = [](const RecordedBox& box) { return (box.type & 0xF) == MB_YESNO ? IDYES : IDOK; };
}

void SimulatedQvxProgram::TearDown()
{
    // The program ends first, while its port still has a simulator behind it.
    RunningProgram::TearDown();
    sim.reset();
}
