/*
 * Default behaviour for a transfer without a kind: set-up calls store nothing, and no call reaches
 * the link. A concrete barrel overrides Transfer() and one write/read pair and inherits the empty
 * bodies for the other kinds.
 */
#include "client/VeskXferBarrel.h"

VeskXferBarrel::VeskXferBarrel(IVesk* link) : m_link(link) {}

// Virtual, because VeskXferBatch deletes concrete barrels through base pointers.
VeskXferBarrel::~VeskXferBarrel() = default;

bool VeskXferBarrel::Transfer() { return false; }

// Empty bodies rather than pure virtuals let a derived class leave out the kinds it does not
// handle and still be created.
void VeskXferBarrel::SetWriteBytes(uint16_t, uint8_t, const uint8_t*) {}
void VeskXferBarrel::SetWriteFloat(uint16_t, float) {}
void VeskXferBarrel::SetWriteU32(uint16_t, uint32_t) {}
void VeskXferBarrel::SetWriteS32(uint16_t, int32_t) {}
void VeskXferBarrel::SetWriteU24(uint16_t, uint32_t) {}
void VeskXferBarrel::SetWriteS24(uint16_t, int32_t) {}
void VeskXferBarrel::SetWriteU16(uint16_t, uint16_t) {}
void VeskXferBarrel::SetWriteS16(uint16_t, int16_t) {}
void VeskXferBarrel::SetWriteU8(uint16_t, uint8_t) {}
void VeskXferBarrel::SetWriteS8(uint16_t, int8_t) {}

void VeskXferBarrel::SetReadBytes(uint16_t, uint8_t, uint8_t*) {}
void VeskXferBarrel::SetReadFloat(uint16_t, float*) {}
void VeskXferBarrel::SetReadU32(uint16_t, uint32_t*) {}
void VeskXferBarrel::SetReadS32(uint16_t, int32_t*) {}
void VeskXferBarrel::SetReadU24(uint16_t, uint32_t*) {}
void VeskXferBarrel::SetReadS24(uint16_t, int32_t*) {}
void VeskXferBarrel::SetReadU16(uint16_t, uint16_t*) {}
void VeskXferBarrel::SetReadS16(uint16_t, int16_t*) {}
void VeskXferBarrel::SetReadU8(uint16_t, uint8_t*) {}
void VeskXferBarrel::SetReadS8(uint16_t, int8_t*) {}
