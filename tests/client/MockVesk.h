/*
 * Stands in for the device link with a gMock method for each IVesk call it overrides, so tests can
 * set the answer and check the arguments without a port. A call without an expectation returns
 * false or zero with a warning; wrapped in StrictMock it fails the test.
 */
#pragma once

#include "client/IVesk.h"

#include <gmock/gmock.h>

class MockVesk : public IVesk {
public:
    MOCK_METHOD(bool, WriteBytes, (uint16_t, uint8_t, const uint8_t*), (override));
    MOCK_METHOD(bool, WriteFloat, (uint16_t, float), (override));
    MOCK_METHOD(bool, WriteU32, (uint16_t, uint32_t), (override));
    MOCK_METHOD(bool, WriteS32, (uint16_t, int32_t), (override));
    MOCK_METHOD(bool, WriteU24, (uint16_t, uint32_t), (override));
    MOCK_METHOD(bool, WriteS24, (uint16_t, int32_t), (override));
    MOCK_METHOD(bool, WriteU16, (uint16_t, uint16_t), (override));
    MOCK_METHOD(bool, WriteS16, (uint16_t, int16_t), (override));
    MOCK_METHOD(bool, WriteU8, (uint16_t, uint8_t), (override));
    MOCK_METHOD(bool, WriteS8, (uint16_t, int8_t), (override));
    /* The mock does not write to the destination by itself. A test that needs data must add an
       action such as SetArgPointee<1> for the single-value reads; here the buffer is argument 2,
       after the count. */
    MOCK_METHOD(bool, ReadBytes, (uint16_t, uint8_t, uint8_t*), (override));
    MOCK_METHOD(bool, ReadFloat, (uint16_t, float*), (override));
    MOCK_METHOD(bool, ReadU32, (uint16_t, uint32_t*), (override));
    MOCK_METHOD(bool, ReadS32, (uint16_t, int32_t*), (override));
    MOCK_METHOD(bool, ReadU24, (uint16_t, uint32_t*), (override));
    MOCK_METHOD(bool, ReadS24, (uint16_t, int32_t*), (override));
    MOCK_METHOD(bool, ReadU16, (uint16_t, uint16_t*), (override));
    MOCK_METHOD(bool, ReadS16, (uint16_t, int16_t*), (override));
    MOCK_METHOD(bool, ReadU8, (uint16_t, uint8_t*), (override));
    MOCK_METHOD(bool, ReadS8, (uint16_t, int8_t*), (override));
    MOCK_METHOD(bool, Check, (), (override));
    MOCK_METHOD(void, SetTunnel, (uint16_t), (override));
    MOCK_METHOD(void, ClearTunnel, (), (override));
    /* The const in the list is part of the signature: without it the method would not override the
       interface's and the build would stop. */
    MOCK_METHOD(bool, GetTunnel, (bool*, uint16_t*), (const, override));
    MOCK_METHOD(uint8_t, GetResultCode, (), (const, override));
    MOCK_METHOD(void, SetBaud, (uint32_t), (override));
    MOCK_METHOD(uint32_t, GetBaud, (), (const, override));
    MOCK_METHOD(void, SetPort, (uint8_t), (override));
    MOCK_METHOD(uint8_t, GetPort, (), (const, override));
    MOCK_METHOD(void, SetResponseDelay, (uint16_t), (override));
    MOCK_METHOD(uint16_t, GetResponseDelay, (), (const, override));
    MOCK_METHOD(void, SetExclusive, (uint8_t), (override));
    MOCK_METHOD(uint8_t, GetExclusive, (), (const, override));
    MOCK_METHOD(void, SetRetries, (uint8_t), (override));
    MOCK_METHOD(uint8_t, GetRetries, (), (const, override));
};
