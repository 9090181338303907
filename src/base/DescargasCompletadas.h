#pragma once
// The program's own record of completed log downloads, "CompletedDownload": per device, the
// start of the newest record (interval or session) received by the last download that ran to
// its end. The download writes it; the database merge takes a backup's rows into it. A
// device's start only moves forward: the later of two is kept.

#include <QString>

namespace slx::descargas {

inline constexpr const char *kTabla = "CompletedDownload";
inline constexpr const char *kSerie = "Serial";
inline constexpr const char *kInicio = "NewestStart";
// The start as it is stored ("2009-03-15 14:00").
inline constexpr const char *kFormatoInicio = "yyyy-MM-dd HH:mm";

// The statements below name the table in the connection's main database, whatever else is
// attached to it.

// The table, made when missing.
inline QString sqlCreaTabla()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS main.\"%1\" (\"%2\" INTEGER PRIMARY KEY, \"%3\" TEXT NOT NULL)")
        .arg(QLatin1String(kTabla), QLatin1String(kSerie), QLatin1String(kInicio));
}

// Writes a device's start (two values bound: the device, the start); alExistir is what it
// does on the device's row when there is one.
inline QString sqlEscribe(const QString &alExistir)
{
    return QStringLiteral("INSERT INTO main.\"%1\" (\"%2\", \"%3\") VALUES (?, ?) ON CONFLICT (\"%2\") %4")
        .arg(QLatin1String(kTabla), QLatin1String(kSerie), QLatin1String(kInicio), alExistir);
}

// What a completed download does on a device's row: the later start is kept (the row is
// changed only when the new start is later).
inline QString alExistirPosterior()
{
    return QStringLiteral("DO UPDATE SET \"%1\" = excluded.\"%1\" WHERE excluded.\"%1\" > \"%1\"")
        .arg(QLatin1String(kInicio));
}

} // namespace slx::descargas
