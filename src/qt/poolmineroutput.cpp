/*
 * Turns the miner's raw output into lines and picks out of a line its meaning, thread number,
 * speed and time of day. PoolMinerLineBuffer holds the only state, the unfinished last line
 * between reads; the other functions look at one line at a time and give 0, None or an empty text
 * for what they cannot read.
 */
#include "qt/poolmineroutput.h"

#include <cmath>

namespace {

// Length of "[yyyy-MM-dd hh:mm:ss]", and of its date and the blank after it once the brackets
// are gone.
constexpr int kTimestampLength = 21;
// Ten characters of "yyyy-MM-dd" and one blank.
constexpr int kDateLength = 11;

} // namespace

bool IsConsideredPoolMinerLine(const QString& line)
{
    return line.startsWith(QLatin1Char('[')) && !line.contains(QLatin1String("JSON protocol")) &&
           !line.contains(QLatin1String("HTTP hdr"));
}

PoolMinerPattern MatchPoolMinerLine(const QString& line)
{
    // The order matters: the first text found decides, even when the line holds several.
    static const struct {
        const char* text;
        PoolMinerPattern pattern;
    } patterns[] = {
        {"(yay!!!)", PoolMinerPattern::ShareAccepted},
        {"(booooo)", PoolMinerPattern::ShareRejected},
        {"LONGPOLL detected new block", PoolMinerPattern::NewBlock},
        {"Supported options:", PoolMinerPattern::BadOptions},
        {"The requested URL returned error: 403", PoolMinerPattern::AuthRefused},
        {"HTTP request failed", PoolMinerPattern::HttpFailed},
        {"JSON-RPC call failed", PoolMinerPattern::RpcFailed},
    };
    for (const auto& p : patterns) {
        if (line.contains(QLatin1String(p.text))) return p.pattern;
    }
    // Tested after the table, so a line that also holds one of its texts is not taken for a speed.
    if (line.contains(QLatin1String("thread ")) && line.contains(QLatin1String("khash/s")))
        return PoolMinerPattern::ThreadSpeed;
    return PoolMinerPattern::None;
}

int PoolMinerThreadNumber(const QString& line)
{
    static const QLatin1String marker("thread ");
    qsizetype pos = line.indexOf(marker);
    if (pos < 0) return 0;
    pos += marker.size();
    qsizetype end = pos;
    while (end < line.size() && line[end] >= QLatin1Char('0') && line[end] <= QLatin1Char('9')) ++end;
    bool ok = false;
    // With no digit after the marker the slice is empty and toInt fails, as it does on overflow;
    // both give 0.
    int number = QStringView(line).mid(pos, end - pos).toInt(&ok);
    return ok ? number : 0;
}

double PoolMinerThreadSpeed(const QString& line)
{
    qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma < 0) return 0;
    QString text = line.mid(comma);
    // For a line ending in "hashes, 5.12 khash/s" the text is ", 5.12 khash/s" here; chopping
    // leaves ", 5.12" and the removals "5.12".
    text.chop(8);
    text.remove(QLatin1String(", "));
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    bool ok = false;
    double speed = text.toDouble(&ok);
    // "inf", "nan" and negative texts read as numbers too, but are no speed.
    return ok && std::isfinite(speed) && speed >= 0 ? speed : 0;
}

QString PoolMinerTimeOfDay(const QString& line)
{
    if (!line.contains(QLatin1Char('['))) return QString();
    QString stamp = line.left(kTimestampLength);
    stamp.remove(QLatin1Char('['));
    stamp.remove(QLatin1Char(']'));
    // "[yyyy-MM-dd hh:mm:ss]" has lost its brackets by now, so skipping 11 characters leaves
    // "hh:mm:ss"; a shorter stamp gives an empty text.
    return stamp.mid(kDateLength);
}

QStringList PoolMinerLineBuffer::feed(QByteArray bytes)
{
    qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    pending += bytes;

    QStringList lines;
    qsizetype lastFeed = pending.lastIndexOf('\n');
    if (lastFeed >= 0) {
        // With "a", an empty line, "b" and an unfinished "c" pending, this splits off "a", "" and
        // "b", and "c" stays. Only whole lines are decoded, so a UTF-8 character cut by a read
        // boundary stays intact.
        const QList<QByteArray> lineBytes = pending.left(lastFeed).split('\n');
        for (const QByteArray& bytesOfLine : lineBytes) {
            if (!bytesOfLine.isEmpty()) lines << QString::fromUtf8(bytesOfLine);
        }
        pending.remove(0, lastFeed + 1);
    }
    // Checked after the complete lines are taken out, so only the unfinished rest counts towards
    // the limit.
    if (pending.size() > kMaxPendingBytes) pending.clear();
    return lines;
}
