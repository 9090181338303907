/*
 * Holds the one stored form of every column of every imported table and the checks that say
 * whether a value already has that form. A few constant Forma values (one per field-name prefix)
 * build per-table column arrays, which kTablas gathers under their table names for
 * case-insensitive lookup. A value arrives as raw bytes, a whole number, a real or a QVariant:
 * valorEnForma dispatches on the variant's type to textoEnForma, enteroEnForma or realEnForma, and
 * each of these accepts only the Guardado kinds that its own kind of value can hold.
 * motivoFueraDeForma then words the refusal for a value that failed.
 */
#include "base/ColumnasRegistro.h"

#include "base/Cp1252.h"
#include "base/TextoCitado.h"
#include "base/TextoPropio.h"

#include <QDate>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace slx::registro {

namespace {

// The limits of a signed 32-bit field, held as qint64 like Forma's bounds.
constexpr qint64 kMinLong = -2147483648LL, kMaxLong = 2147483647LL;

constexpr Forma largo{Guardado::Entero, kMinLong, kMaxLong};     // L: 32-bit
constexpr Forma corto{Guardado::Entero, -32768, 32767};          // I: 16-bit
constexpr Forma byte{Guardado::Entero, 0, 255};                  // By
constexpr Forma real{Guardado::Real};                            // S: Single
constexpr Forma booleano{Guardado::Booleano};                    // Bo
constexpr Forma fecha{Guardado::Fecha};                          // D
constexpr Forma hora{Guardado::Hora};
constexpr Forma horaMinuto{Guardado::HoraMinuto};
constexpr Forma horaEvento{Guardado::HoraEvento};
constexpr Forma fechaCorta{Guardado::FechaCorta};
constexpr Forma fechaLarga{Guardado::FechaLarga};
// A Texto of at most ancho characters; memo below keeps ancho 0, which textoEnForma reads as any
// length.
constexpr Forma texto(int ancho)
{
    return Forma{Guardado::Texto, 0, 0, ancho};
}
constexpr Forma memo{Guardado::Texto};

// In the order of the enumerations.
constexpr ColumnaGuardada kIntervalo[kColumnasIntervalo] = {
    {"LNumeroSerie", largo},
    {"DFechaInicio", fecha},
    {"THoraInicio", horaMinuto},
    {"DFechaFinal", fecha},
    {"THoraFinal", horaMinuto},
    {"ByTLeq", byte},
    {"SLeqLocal", real},
    {"SLeqVecino", real},
    {"TTipoActuacionLocal", texto(8)},
    {"TTipoActuacionVecino", texto(8)},
    {"ByNivelLeqLocal", byte},
    {"ByNivelLeqVecino", byte},
    {"SMaxLeq1min", real},
    {"TFechaMaxLeq1min", fechaLarga},
    {"THoraMaxLeq1min", horaMinuto},
    {"SMinLeq1min", real},
    {"TFechaMinLeq1min", fechaLarga},
    {"THoraMinLeq1min", horaMinuto},
    {"SMaxFast", real},
    {"ByNivelMFast", byte},
    {"IPasMaxFast", corto},
    {"SL1", real},
    {"SL5", real},
    {"SL10", real},
    {"SL50", real},
    {"SL90", real},
    {"BoRS232", booleano},
    {"BoProgramacion", booleano},
    {"IDesco", corto},
    {"IPasadasLocal", corto},
    {"IPasadasVecino", corto},
    {"IE3", corto},
    {"ByDNA", byte},
    {"ByENA", byte},
    {"ByLineaInsuficiente", byte},
};

// Entries must stay in the Sesion enumeration's order, because nombreC and forma index this array
// by the enumerator's value.
constexpr ColumnaGuardada kSesion[kColumnasSesion] = {
    {"LNumeroSerie", largo},
    {"DFechaInicio", fecha},
    {"THoraInicio", horaMinuto},
    {"DFechaFinal", fecha},
    {"THoraFinal", horaMinuto},
    {"SLeq", real},
    {"ByNivelDiaLocal", byte},
    {"ByNivelDiaVecino", byte},
    {"THoraInicioNoche", texto(5)},
    {"THoraFinalNoche", texto(5)},
    {"ByNivelNocheLocal", byte},
    {"ByNivelNocheVecino", byte},
    {"ITiempoAtenuacion", corto},
    {"LDesco", largo},
    {"LPasadasLocal", largo},
    {"LPasadasVecino", largo},
    {"LE3", largo},
    {"SMaxFast", real},
    {"ByNivelMFast", byte},
    {"LPasMaxFast", largo},
    {"SMaxLeq1min", real},
    {"TFechaMaxLeq1min", fechaLarga},
    {"THoraMaxLeq1min", horaMinuto},
    {"SMinLeq1min", real},
    {"TFechaMinLeq1min", fechaLarga},
    {"THoraMinLeq1min", horaMinuto},
    {"SL1", real},
    {"SL5", real},
    {"SL10", real},
    {"SL50", real},
    {"SL90", real},
};

// No enumeration indexes this table; it is reached only by name through kTablas, so its order is
// the stored table's.
constexpr ColumnaGuardada kProgramacion[] = {
    {"LNumeroSerie", largo},
    {"DFecha", fecha},
    {"TContacto", texto(30)},
    {"TLocal", texto(30)},
    {"TDireccion", texto(30)},
    {"TPoblacion", texto(30)},
    {"TTelefono", texto(15)},
    {"TNota", memo},
    {"TVersion", texto(5)},
    {"TModelo", texto(5)},
    {"BoCambioHora", booleano},
    {"TIdioma", texto(8)},
    {"ByTLeq", byte},
    {"ByMFast", byte},
    {"BoImpresion", booleano},
    // The timetable: "hh:mm", or "--:--" for a closed day, as the sheet writes it.
    {"TLunesInicio", texto(5)},
    {"TLunesFin", texto(5)},
    {"TMartesInicio", texto(5)},
    {"TMartesFin", texto(5)},
    {"TMiercolesInicio", texto(5)},
    {"TMiercolesFin", texto(5)},
    {"TJuevesInicio", texto(5)},
    {"TJuevesFin", texto(5)},
    {"TViernesInicio", texto(5)},
    {"TViernesFin", texto(5)},
    {"TSabadoInicio", texto(5)},
    {"TSabadoFin", texto(5)},
    {"TDomingoInicio", texto(5)},
    {"TDomingoFin", texto(5)},
    {"ByNivelDiaLocal", byte},
    {"ByNivelDiaVecino", byte},
    {"THoraEmpiezaNoche", texto(5)},
    {"THoraTerminaNoche", texto(5)},
    {"ByNivelNocheLocal", byte},
    {"ByNivelNocheVecino", byte},
    {"ITiempoAtenuacion", corto},
    {"TTipoActuacionLocal", texto(8)},
    {"TTipoActuacionVecino", texto(8)},
    {"SOctava31,5Hz", real},
    {"SOctava63Hz", real},
    {"SOctava125Hz", real},
    {"SOctava250Hz", real},
    {"SOctava500Hz", real},
    {"SOctava1kHz", real},
    {"SOctava2kHz", real},
    {"SOctava4kHz", real},
    {"SOctava8kHz", real},
    {"ByRings", byte},
    {"DFechaTotales", fecha},
    {"THoraTotales", texto(8)},
    {"LPasadasLocal", largo},
    {"LPasadasVecino", largo},
    {"LE3", largo},
    {"LCB", largo},
    {"ByVelocidad", byte},
    {"CMI", booleano},
};

// Each disabled interval is keyed by its device and a slot number limited to 1..30.
constexpr ColumnaGuardada kInhabil[] = {
    {"LNumeroSerie", largo},
    {"ByIntervalo", Forma{Guardado::Entero, 1, 30}}, // the sheet's thirty
    {"TDiaEmpiezaInt", fechaCorta},
    {"THoraEmpiezaInt", hora},
    {"TDiaTerminaInt", fechaCorta},
    {"THoraTerminaInt", hora},
};

// One column list shared by the three event-date tables in kTablas.
constexpr ColumnaGuardada kEvento[] = {
    {"LNumeroSerie", largo},
    {"DFecha", fecha},
    {"THora", horaEvento},
};

// Lookups scan this array front to back and return the first name that matches.
constexpr TablaGuardada kTablas[] = {
    {"Programacion", kProgramacion}, {"IntervaloInhabil", kInhabil}, {"Intervalos", kIntervalo},
    {"Sesiones", kSesion},           {"DiaBorrado", kEvento},        {"DiaFinalBateria", kEvento},
    {"DiaReprogramado", kEvento},
};

// Reads exactly n ASCII digits as a decimal number: "09" gives 9, "0a" gives -1. The caller must
// guarantee n readable bytes; n is at most 4 here, so v cannot overflow.
int digitos(const unsigned char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "yyyy-mm-dd" of a real day.
bool esFechaIso(const unsigned char *p, qint64 n)
{
    // The length test comes first so that p[4] and p[7] are never read past the end of a short
    // value.
    if (n != 10 || p[4] != '-' || p[7] != '-')
        return false;
    const int y = digitos(p, 4), m = digitos(p + 5, 2), d = digitos(p + 8, 2);
    // QDate::isValid refuses impossible days such as "2001-02-29" or a month "13", though all
    // digits parse.
    return y >= 0 && m >= 0 && d >= 0 && QDate::isValid(y, m, d);
}

// "dd/mm/yyyy" of a real day, or "00/00/0000".
bool esFechaLarga(const unsigned char *p, qint64 n)
{
    if (n != 10 || p[2] != '/' || p[5] != '/')
        return false;
    const int d = digitos(p, 2), m = digitos(p + 3, 2), y = digitos(p + 6, 4);
    if (d < 0 || m < 0 || y < 0)
        return false;
    // The all-zero form passes only as a whole: "00/05/2020" fails, since day 0 is not a valid
    // date.
    return (d == 0 && m == 0 && y == 0) || QDate::isValid(y, m, d);
}

// "dd/mm/yy" of two digits each.
bool esFechaCorta(const unsigned char *p, qint64 n)
{
    // Only the shape is checked, not the ranges: "99/99/99" passes.
    return n == 8 && p[2] == '/' && p[5] == '/' && digitos(p, 2) >= 0 && digitos(p + 3, 2) >= 0 &&
           digitos(p + 6, 2) >= 0;
}

// "hh:mm" of two digits each; with `real`, a time of day.
bool esHoraMinuto(const unsigned char *p, qint64 n, bool real)
{
    if (n != 5 || p[2] != ':')
        return false;
    const int h = digitos(p, 2), m = digitos(p + 3, 2);
    // With real false any two-digit pair passes, e.g. "25:00"; with real true that value fails the
    // h < 24 test.
    return h >= 0 && m >= 0 && (!real || (h < 24 && m < 60));
}

// "hh:mm:ss" of a real time of day.
bool esHoraCompleta(const unsigned char *p, qint64 n)
{
    // The first five bytes must be a real "hh:mm" before the seconds are read; "23:59:60" fails on
    // s < 60.
    if (n != 8 || p[5] != ':' || !esHoraMinuto(p, 5, true))
        return false;
    const int s = digitos(p + 6, 2);
    return s >= 0 && s < 60;
}

} // namespace

const char *nombreC(Intervalo c)
{
    return kIntervalo[int(c)].nombre;
}

const char *nombreC(Sesion c)
{
    return kSesion[int(c)].nombre;
}

// n is clamped to the table's width, so n = kColumnasIntervaloAntiguo gives the first 32 names and
// n <= 0 gives an empty list.
QStringList nombresIntervalo(int n)
{
    QStringList out;
    for (int i = 0; i < n && i < kColumnasIntervalo; ++i)
        out << QLatin1String(kIntervalo[i].nombre);
    return out;
}

QStringList nombresSesion(int n)
{
    QStringList out;
    for (int i = 0; i < n && i < kColumnasSesion; ++i)
        out << QLatin1String(kSesion[i].nombre);
    return out;
}

Forma forma(Intervalo c)
{
    return kIntervalo[int(c)].forma;
}

Forma forma(Sesion c)
{
    return kSesion[int(c)].forma;
}

// A view over the static array; it stays valid for the whole run.
std::span<const TablaGuardada> tablasGuardadas()
{
    return kTablas;
}

// A linear scan comparing names without regard to letter case; an unknown table gives nullptr.
const TablaGuardada *tablaGuardada(const QString &tabla)
{
    for (const TablaGuardada &t : kTablas)
        if (tabla.compare(QLatin1String(t.nombre), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// An unknown table or column falls through to a default Forma, whose tipo is Libre.
Forma formaGuardada(const QString &tabla, const QString &columna)
{
    if (const TablaGuardada *t = tablaGuardada(tabla))
        for (const ColumnaGuardada &c : t->columnas)
            if (columna.compare(QLatin1String(c.nombre), Qt::CaseInsensitive) == 0)
                return c.forma;
    return Forma{};
}

// The NUL search runs over all n bytes before the UTF-8 check; n must not be negative, as it is
// cast to size_t.
bool textoValido(const char *texto, qint64 n)
{
    if (std::memchr(texto, 0, std::size_t(n)))
        return false;
    ValidadorUtf8 utf8;
    utf8.mas(texto, n);
    return utf8.valido();
}

bool textoEnForma(const Forma &f, const char *texto, qint64 n)
{
    const auto *p = reinterpret_cast<const unsigned char *>(texto);
    switch (f.tipo) {
    case Guardado::Libre: return textoValido(texto, n);
    // The width is compared with the character count from caracteresUtf8, not with the byte count
    // n.
    case Guardado::Texto: return textoValido(texto, n) && (f.ancho <= 0 || caracteresUtf8(texto, n) <= f.ancho);
    case Guardado::Fecha: return esFechaIso(p, n);
    case Guardado::Hora: return esHoraCompleta(p, n);
    case Guardado::HoraMinuto: return esHoraMinuto(p, n, true);
    case Guardado::HoraEvento: return esHoraMinuto(p, n, false);
    case Guardado::FechaCorta: return esFechaCorta(p, n);
    case Guardado::FechaLarga: return esFechaLarga(p, n);
    // A text never satisfies a numeric or yes/no form: such values must arrive as numbers, not as
    // digits in a string.
    case Guardado::Entero:
    case Guardado::Real:
    case Guardado::Booleano: return false;
    }
    return false;
}

bool enteroEnForma(const Forma &f, qint64 v)
{
    switch (f.tipo) {
    case Guardado::Libre:
    case Guardado::Real: return true;
    // Real also takes any whole number; Booleano takes only -1 and 0, so 1 is refused.
    case Guardado::Entero: return v >= f.minimo && v <= f.maximo;
    case Guardado::Booleano: return v == 0 || v == -1;
    // Dates, times and texts refuse a bare number.
    default: return false;
    }
}

bool realEnForma(const Forma &f, double v)
{
    switch (f.tipo) {
    // Libre accepts infinities and refuses only NaN; Real needs a finite value a float can hold,
    // so 1e39 is refused.
    case Guardado::Libre: return !std::isnan(v);
    case Guardado::Real: return std::isfinite(v) && std::fabs(v) <= double(FLT_MAX);
    default: return false;
    }
}

bool valorEnForma(const Forma &f, const QVariant &v)
{
    // A null passes every form; whether the column may be empty is left to the caller.
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    // Bool is not among these types, so a bool variant reaches the default branch and is refused.
    case QMetaType::SChar: return enteroEnForma(f, v.toLongLong());
    case QMetaType::ULongLong:
        // A value above qint64's maximum is refused before toLongLong could turn it negative.
        return v.toULongLong() <= quint64(std::numeric_limits<qint64>::max()) && enteroEnForma(f, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return realEnForma(f, v.toDouble());
    case QMetaType::QString: {
        // Strings are checked as their UTF-8 bytes, through the same path as raw bytes.
        const QByteArray b = v.toString().toUtf8();
        return textoEnForma(f, b.constData(), b.size());
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return textoEnForma(f, b.constData(), b.size());
    }
    default: return false;
    }
}

QString motivoTextoNoValido()
{
    return TextoPropio("the value is not a valid text (it holds a NUL or bytes that are not UTF-8)");
}

QString motivoFueraDeForma(const Forma &f, const QString &columna, const QVariant &v)
{
    const QString texto = v.toString();
    const QString cita = citaValor(texto);
    const auto de = [&](const QString &motivo) { return columna + QLatin1String(": ") + motivo; };
    // A NUL or replacement character is reported as an invalid text whatever the column's form,
    // before any form-specific reason.
    if (v.typeId() == QMetaType::QString && (texto.contains(QChar(0)) || texto.contains(QChar(QChar::ReplacementCharacter))))
        return de(motivoTextoNoValido());
    switch (f.tipo) {
    case Guardado::Entero: {
        // Separates a text that is not a number from one that is but lies outside the range: "abc"
        // gives the first message, "300" for a By column gives "from 0 to 255".
        bool entero = false;
        texto.toLongLong(&entero);
        if (!entero)
            return de(TextoPropio("\"%1\" is not a whole number").arg(cita));
        return TextoPropio("%1: \"%2\" is not a whole number from %3 to %4")
            .arg(columna, cita, QString::number(f.minimo), QString::number(f.maximo));
    }
    case Guardado::Real: return de(TextoPropio("\"%1\" is not a number").arg(cita));
    case Guardado::Booleano: return de(TextoPropio("\"%1\" is not a yes/no value").arg(cita));
    case Guardado::Fecha:
    case Guardado::FechaCorta:
    case Guardado::FechaLarga: return de(TextoPropio("\"%1\" is not a date").arg(cita));
    case Guardado::Hora:
    case Guardado::HoraMinuto:
    case Guardado::HoraEvento: return de(TextoPropio("\"%1\" is not a time of day").arg(cita));
    case Guardado::Texto:
        // Reached for a Texto value, the message reports its length against ancho.
        return TextoPropio("%1: \"%2\" is longer than %3 characters").arg(columna, cita, QString::number(f.ancho));
    case Guardado::Libre: break;
    }
    // Libre, and a Texto or other value already found invalid, end with the invalid-text reason.
    return de(motivoTextoNoValido());
}

} // namespace slx::registro
