// The codes of the view's operation engine.
#pragma once

#include <cstdint>

// m_nOperation: the program is idle exactly when it holds OP_IDLE.
enum OperationCode : int {
    OP_IDLE = 0,
    OP_STARTUP_UPLOAD = 1,
    OP_STOP = 2,
    OP_UPLOAD = 3,
    OP_DOWNLOAD = 4,
    OP_MONITOR = 5,
    OP_SET_IDENTITY = 10,
};

// m_nStep: the step the next timer tick runs.
enum StepCode : int {
    STEP_START = 0,
    STEP_FINISH = 1,
    STEP_READ_IDENTITY = 2,
    STEP_READ_TAG = 3,
    STEP_WRITE_TAG = 4,
    STEP_READ_STATUS = 5,
    STEP_READ_PLV_ENABLES = 7,
    STEP_WRITE_PLV_ENABLES = 8,
    STEP_READ_HART_RETRIES = 9,
    STEP_WRITE_HART_RETRIES = 10,
    STEP_PLV1_CHANNELS = 11,
    STEP_PLV2_CHANNELS = 12,
    STEP_READ_ALARMS = 13,
    STEP_WRITE_ALARMS = 14,
    STEP_READ_MODBUS = 15,
    STEP_WRITE_MODBUS = 16,
    STEP_BEGIN_CONFIG_WRITE = 17,
    STEP_END_CONFIG_WRITE = 18,
    STEP_WRITE_IDENTITY = 20,
    STEP_WRITE_PROGRAM_DATE = 21,
    STEP_CHECK_DEVICE = 22,
};

// Kinds of SetCommIndicator.
enum CommIndication : int { CommOk = 0, CommBad = 1, CommIdle = 2 };
