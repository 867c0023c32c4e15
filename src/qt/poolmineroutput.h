#ifndef SOLVENAR_QT_POOLMINEROUTPUT_H
#define SOLVENAR_QT_POOLMINEROUTPUT_H

// Reading what the external pool miner prints: its output cut into lines, and the patterns the
// mining page recognises in them. A line is considered only when it begins with "[" and is no
// protocol dump; such lines begin with a 21-character timestamp "[yyyy-MM-dd hh:mm:ss]".

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a considered line stands for: the first of these patterns that the line contains.
enum class PoolMinerPattern {
    None,          // nothing recognised: the line is dropped
    ShareAccepted, // "(yay!!!)"
    ShareRejected, // "(booooo)"
    NewBlock,      // "LONGPOLL detected new block"
    BadOptions,    // "Supported options:" (the miner printed its usage)
    AuthRefused,   // "The requested URL returned error: 403"
    HttpFailed,    // "HTTP request failed"
    RpcFailed,     // "JSON-RPC call failed"
    ThreadSpeed,   // both "thread " and "khash/s"
};

// True for a line that begins with "[" and holds neither "JSON protocol" nor "HTTP hdr".
bool IsConsideredPoolMinerLine(const QString& line);

PoolMinerPattern MatchPoolMinerLine(const QString& line);

// The whole decimal number right after the first "thread "; 0 when no digit follows (or none is
// there, or it does not fit an int).
int PoolMinerThreadNumber(const QString& line);

// The speed in khash/s of a thread's speed line: the text from the first "," without its last 8
// characters (" khash/s"), with every ", " and blank removed; 0 when that is not a finite,
// non-negative number.
double PoolMinerThreadSpeed(const QString& line);

// The time of day of the line's timestamp: its first 21 characters without the brackets and
// without the date and the blank after it; empty when the line holds no "[".
QString PoolMinerTimeOfDay(const QString& line);

// Cuts the miner's output into lines at line feeds. Bytes after the last line feed are kept
// until the rest of their line arrives; a carriage return before a line feed stays at the end of
// its line; empty lines are dropped; a read's bytes from a NUL on are dropped (as the text
// conversion of the output stops there). A partial line longer than kMaxPendingBytes is dropped,
// so a miner that never ends its line cannot fill the memory.
class PoolMinerLineBuffer
{
public:
    static constexpr int kMaxPendingBytes = 64 * 1024;

    // The complete lines that the bytes finish, in order, as UTF-8 text.
    QStringList feed(QByteArray bytes);
    void clear() { pending.clear(); }
    const QByteArray& pendingBytes() const { return pending; }

private:
    QByteArray pending;
};

#endif // SOLVENAR_QT_POOLMINEROUTPUT_H
