// Framing of the bytes a peer sent into whole, checked messages, each handed to ProcessMessage.
#ifndef SOLVENAR_NET_MESSAGEFRAMING_H
#define SOLVENAR_NET_MESSAGEFRAMING_H

class CPeerNode;

// Frames and dispatches every complete message in the peer's receive buffer: bytes before a
// message start are dropped, a bad header loses its 24 bytes, a payload that has not fully arrived
// waits with its header, a checksum error drops only the header, and each message is handled with
// cs_main held, its exceptions logged and contained. While the peer's send buffer holds its limit
// (or "getdata" entries of the peer still wait for room in it) nothing more is handled. The caller
// holds the peer's cs_vRecv. Always true.
bool ProcessMessages(CPeerNode* pfrom);

#endif // SOLVENAR_NET_MESSAGEFRAMING_H
