/*
 * Turns values read for import into the value a column stores, and checks values already held by
 * SQLite against a column's stored form. convierte first requires text to be UTF-8 without a NUL,
 * then switches on forma.tipo: each case normalises the value (numbers, -1/0 yes/no, "yyyy-MM-dd"
 * dates, time texts) and checks it with the registro predicates, failing with a message prefixed
 * by the column's name. enFormaGuardada applies the same registro checks to an sqlite3_value,
 * where key columns also refuse NULL and blank text.
 */
#include "import/FormaGuardada.h"

#include "base/TextoCitado.h"
#include "base/TextoPropio.h"
#include "import/NombresDatos.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <sqlite3.h>

namespace slx::fusion {

namespace {

using registro::Guardado;

// The base day of the original program's times of day.
const QDate kDiaBase(1899, 12, 30);

// Seconds are dropped only when zero: 09:05:00 gives "09:05", 09:05:30 gives "09:05:30".
QString textoHora(const QTime &t)
{
    return t.toString(t.second() ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
}

bool numero(const QVariant &v, double *out)
{
    switch (v.typeId()) {
    // true becomes -1 and false 0.
    case QMetaType::Bool: *out = v.toBool() ? -1 : 0; return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    // NaN and infinities are refused.
    case QMetaType::Float: *out = v.toDouble(); return std::isfinite(*out);
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // Numbers written as text are read in the C form, never the regional one.
        bool ok = false;
        *out = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(*out);
    }
    default: return false;
    }
}

bool enForma(const Forma &f, const QString &texto)
{
    const QByteArray b = texto.toUtf8();
    return registro::textoEnForma(f, b.constData(), b.size());
}

// True for n == 0 as well, so empty text counts as blank.
bool enBlanco(const unsigned char *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (!QChar::isSpace(p[i]))
            return false;
    return true;
}

} // namespace

Forma formaDe(const QString &tabla, const QString &columna)
{
    return registro::formaGuardada(tabla, columna);
}

bool esClaveVacia(const QVariant &v)
{
    // Only a null or a whitespace-only string; a number such as 0 is never empty.
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

Resultado<QVariant> convierte(const QVariant &valor, const Forma &forma, const QString &columna)
{
    // Null passes through unchanged for every form; the key check is left to the caller.
    if (valor.isNull()) {
        return QVariant();
    }
    const auto falla = [&](const QString &motivo) -> Resultado<QVariant> {
        return fallo(nombreColumna(columna) + QLatin1String(": ") + motivo);
    };
    // A text is UTF-8 without a NUL, whatever it stands for.
    QVariant v = valor;
    if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray b = v.toByteArray();
        if (!registro::textoValido(b.constData(), b.size()))
            return falla(registro::motivoTextoNoValido());
        v = QString::fromUtf8(b);
    } else if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0))) {
        return falla(registro::motivoTextoNoValido());
    }
    const auto cita = [&] { return citaValor(v.toString()); };
    double d = 0;
    switch (forma.tipo) {
    case Guardado::Entero:
        // The 9e15 bound stays below 2^53, so the double holds the integer exactly and the qint64
        // cast is exact: "12.0" gives 12, "12.5" is refused.
        if (!numero(v, &d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
            return falla(TextoPropio("\"%1\" is not a whole number").arg(cita()));
        if (!registro::enteroEnForma(forma, qint64(d))) {
            return fallo(TextoPropio("%1: \"%2\" is not a whole number from %3 to %4")
                             .arg(nombreColumna(columna), cita(), QString::number(forma.minimo),
                                  QString::number(forma.maximo)));
        }
        return QVariant(qlonglong(d));
    case Guardado::Real:
        if (!numero(v, &d) || !registro::realEnForma(forma, d))
            return falla(TextoPropio("\"%1\" is not a number").arg(cita()));
        return QVariant(d);
    case Guardado::Booleano:
        if (!numero(v, &d))
            return falla(TextoPropio("\"%1\" is not a yes/no value").arg(cita()));
        // Any non-zero number becomes -1: "2" and true both give -1.
        return QVariant(d != 0 ? -1 : 0);
    case Guardado::Fecha: {
        QDate fecha;
        if (v.typeId() == QMetaType::QDateTime)
            fecha = v.toDateTime().date();
        else if (v.typeId() == QMetaType::QDate)
            fecha = v.toDate();
        else if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            // The first ten characters must be the date; what follows may be empty, "00:00:00" or
            // any text starting with 'T', which is then ignored; " 12:30:00" after the date is
            // refused.
            fecha = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
            const QString resto = s.mid(10).trimmed();
            if (!resto.isEmpty() && resto != QLatin1String("00:00:00") && !resto.startsWith(QLatin1Char('T')))
                fecha = QDate();
        }
        // An unreadable date becomes empty text, and the form alone decides whether that empty
        // text is accepted.
        const QString texto = fecha.isValid() ? fecha.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        if (!enForma(forma, texto))
            return falla(TextoPropio("\"%1\" is not a date").arg(cita()));
        return QVariant(texto);
    }
    case Guardado::Hora: {
        QTime hora;
        if (v.typeId() == QMetaType::QDateTime)
            hora = v.toDateTime().time();
        else if (v.typeId() == QMetaType::QTime)
            hora = v.toTime();
        else if (v.typeId() == QMetaType::QString) {
            // "hh:mm", "hh:mm:ss", or a date-time text whose time part is the value.
            QString s = v.toString().trimmed();
            // A text longer than eight characters is taken as a date-time and only the part after
            // its last space or 'T' is kept; with no such separator, or one at position 0, the
            // time is invalid. "yyyy-MM-dd 7:05:09" gives "07:05:09", and "7:05" gives "07:05:00".
            if (s.size() > 8) {
                const qsizetype sep = s.lastIndexOf(QRegularExpression(QStringLiteral("[ T]")));
                s = sep > 0 ? s.mid(sep + 1) : QString();
            }
            hora = QTime::fromString(s, s.size() > 5 ? QStringLiteral("H:mm:ss") : QStringLiteral("H:mm"));
        }
        if (!hora.isValid())
            return falla(TextoPropio("\"%1\" is not a time of day").arg(cita()));
        return QVariant(hora.toString(QStringLiteral("hh:mm:ss")));
    }
    case Guardado::HoraMinuto:
    case Guardado::HoraEvento: {
        // "h:mm" or "hh:mm" as text, or the time of a date/time of the original.
        QString texto;
        if (v.typeId() == QMetaType::QDateTime)
            texto = textoHora(v.toDateTime().time());
        else if (v.typeId() == QMetaType::QTime)
            texto = textoHora(v.toTime());
        else if (v.typeId() == QMetaType::QString)
            texto = v.toString().trimmed();
        // "9:30" becomes "09:30" before the check; values of any other type give empty text.
        if (texto.size() == 4)
            texto.prepend(QLatin1Char('0'));
        if (!enForma(forma, texto))
            return falla(TextoPropio("\"%1\" is not a time of day").arg(cita()));
        return QVariant(texto);
    }
    case Guardado::FechaCorta:
    case Guardado::FechaLarga: {
        // Dates kept as text: only a text that already holds the form.
        const QString texto = v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
        if (!enForma(forma, texto))
            return falla(TextoPropio("\"%1\" is not a date").arg(cita()));
        return QVariant(texto);
    }
    case Guardado::Texto:
    case Guardado::Libre: {
        QVariant texto;
        if (v.typeId() == QMetaType::QDateTime) {
            // A date/time column of the original that holds a time of day only.
            const QDateTime dt = v.toDateTime();
            // A value on kDiaBase is stored as its time only, through textoHora; any other day
            // keeps its whole date and time.
            texto = dt.date() == kDiaBase ? textoHora(dt.time()) : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        } else if (v.typeId() == QMetaType::Bool) {
            texto = v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
        } else if (forma.tipo == Guardado::Libre) {
            // Only for Libre: values other than date-times and booleans are kept as they are,
            // numbers with their own type.
            return v;
        } else {
            texto = v.toString();
        }
        // Any failure of the form's check is reported as exceeding forma.ancho.
        if (!enForma(forma, texto.toString())) {
            return fallo(TextoPropio("%1: \"%2\" is longer than %3 characters")
                             .arg(nombreColumna(columna), citaValor(texto.toString()), QString::number(forma.ancho)));
        }
        return texto;
    }
    }
    // Reached only for a tipo that no case handles; the failure then has no message.
    return fallo(QString());
}

bool enFormaGuardada(sqlite3_value *v, const Forma &forma, bool clave)
{
    switch (sqlite3_value_type(v)) {
    // NULL fits any column except a key.
    case SQLITE_NULL: return !clave;
    case SQLITE_INTEGER: return registro::enteroEnForma(forma, sqlite3_value_int64(v));
    case SQLITE_FLOAT: return registro::realEnForma(forma, sqlite3_value_double(v));
    case SQLITE_TEXT: {
        // The text first, then its length in bytes, as SQLite asks.
        const auto *texto = sqlite3_value_text(v);
        const int n = sqlite3_value_bytes(v);
        // A key's text must also hold something other than whitespace, so empty text is refused
        // too.
        return registro::textoEnForma(forma, reinterpret_cast<const char *>(texto), n) && !(clave && enBlanco(texto, n));
    }
    // BLOB values and any other types never fit.
    default: return false;
    }
}

} // namespace slx::fusion
