#pragma once
// The columns of the log tables (Intervalos, Sesiones) in one place. Each column has
// one member below, named as the field of a decoded record that fills it, in the order
// the storage writes the row; its stored name is given by nombre(). Code that reads or
// writes these tables names a column through its member, never by spelling its name,
// so that a list of columns and the values bound to them cannot fall out of step.
//
// Beside them, the one stored form of every column of every table the program imports
// (the sheets, the disabled intervals, the logs, the event dates): the download, the
// exchange-file import and the database merge check a value against it before they
// store it, so that what one of them stores the others take, and what one refuses none
// stores.

#include <QByteArrayView>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <array>
#include <cstddef>
#include <span>

namespace slx::registro {

// The columns of an Intervalos row, in the order the storage writes them.
enum class Intervalo : int {
    lNumeroSerie,
    dFechaInicio,
    tHoraInicio,
    dFechaFinal,
    tHoraFinal,
    byTLeq,
    sLeqLocal,
    sLeqVecino,
    tTipoActuacionLocal,
    tTipoActuacionVecino,
    byNivelLeqLocal,
    byNivelLeqVecino,
    sMaxLeq1min,
    tFechaMaxLeq1min,
    tHoraMaxLeq1min,
    sMinLeq1min,
    tFechaMinLeq1min,
    tHoraMinLeq1min,
    sMaxFast,
    byNivelMFast,
    iPasMaxFast,
    sL1,
    sL5,
    sL10,
    sL50,
    sL90,
    boRS232,
    boProgramacion,
    iDesco,
    iPasadasLocal,
    iPasadasVecino,
    iE3,
    // Only the record layout of firmware 3.0 and later carries the last three.
    byDNA,
    byENA,
    byLineaInsuficiente,
};
inline constexpr int kColumnasIntervalo = int(Intervalo::byLineaInsuficiente) + 1;
// The columns the layout before 3.0 carries: the first 32.
inline constexpr int kColumnasIntervaloAntiguo = int(Intervalo::byDNA);

// The columns of a Sesiones row, in the order the storage writes them.
enum class Sesion : int {
    lNumeroSerie,
    dFechaInicio,
    tHoraInicio,
    dFechaFinal,
    tHoraFinal,
    sLeq,
    byNivelDiaLocal,
    byNivelDiaVecino,
    tHoraInicioNoche,
    tHoraFinalNoche,
    byNivelNocheLocal,
    byNivelNocheVecino,
    iTiempoAtenuacion,
    lDesco,
    lPasadasLocal,
    lPasadasVecino,
    lE3,
    sMaxFast,
    byNivelMFast,
    lPasMaxFast,
    sMaxLeq1min,
    tFechaMaxLeq1min,
    tHoraMaxLeq1min,
    sMinLeq1min,
    tFechaMinLeq1min,
    tHoraMinLeq1min,
    sL1,
    sL5,
    sL10,
    sL50,
    sL90,
};
inline constexpr int kColumnasSesion = int(Sesion::sL90) + 1;

// The stored name of a column ("SMaxLeq1min").
const char *nombreC(Intervalo c);
const char *nombreC(Sesion c);
inline QString nombre(Intervalo c)
{
    return QLatin1String(nombreC(c));
}
inline QString nombre(Sesion c)
{
    return QLatin1String(nombreC(c));
}

// The names of the first n columns of the table, in the storage's order.
QStringList nombresIntervalo(int n = kColumnasIntervalo);
QStringList nombresSesion(int n = kColumnasSesion);

// The names of the given columns joined with ", " (a SELECT's column list).
template <typename Columna, std::size_t N> QString lista(const std::array<Columna, N> &columnas)
{
    QStringList out;
    for (Columna c : columnas)
        out << nombre(c);
    return out.join(QLatin1String(", "));
}

// The position of a column in a list of columns (the index of its value in a row read
// with that list); -1 when it is not in it.
template <typename Columna, std::size_t N> constexpr int posicion(const std::array<Columna, N> &columnas, Columna c)
{
    for (std::size_t i = 0; i < N; ++i)
        if (columnas[i] == c)
            return int(i);
    return -1;
}

// What a stored value holds, as the program writes it.
enum class Guardado : char {
    Libre,      // a column outside the catalogue: any value, a text UTF-8 without NUL
    Entero,     // a whole number within [minimo, maximo]
    Real,       // a number a Single holds (finite, within its range)
    Booleano,   // -1 (yes) or 0 (no)
    Fecha,      // "yyyy-mm-dd" of a real day
    Hora,       // "hh:mm:ss" of a real time of day
    HoraMinuto, // "hh:mm" of a real time of day
    HoraEvento, // "hh:mm" of two digits each: the device clock's reading, a time of day or not ("25:00")
    FechaCorta, // "dd/mm/yy" of two digits each: a sheet's date as the device gave it ("00/00/00" unused)
    FechaLarga, // "dd/mm/yyyy" of a real day, or "00/00/0000" (no date)
    Texto,      // a text UTF-8 without NUL, of at most `ancho` characters (0: any length)
};

struct Forma {
    Guardado tipo = Guardado::Libre;
    qint64 minimo = 0; // Entero only
    qint64 maximo = 0;
    int ancho = 0; // Texto only
};

struct ColumnaGuardada {
    const char *nombre;
    Forma forma;
};

struct TablaGuardada {
    const char *nombre;
    std::span<const ColumnaGuardada> columnas; // in the table's order
};

// The stored form of a column of the log tables.
Forma forma(Intervalo c);
Forma forma(Sesion c);

// Every table the program imports, in the order of the database's schema (the three
// event-date tables alike).
std::span<const TablaGuardada> tablasGuardadas();
// A table of the catalogue (letter case ignored); nullptr when none.
const TablaGuardada *tablaGuardada(const QString &tabla);
// The stored form of a column (letter case ignored); Libre for one outside the catalogue.
Forma formaGuardada(const QString &tabla, const QString &columna);

// A text UTF-8 as the standard writes it (no overlong form, no surrogate, nothing past
// U+10FFFF) without a NUL: the only texts the database keeps.
bool textoValido(const char *p, qint64 n);
// Whether a value already holds the form, exactly as it would be stored. A text comes as
// its UTF-8 bytes; whole numbers and reals as numbers. NULL is a matter of the caller (a
// key part holds a value, any other column may be empty).
bool textoEnForma(const Forma &f, const char *p, qint64 n);
bool enteroEnForma(const Forma &f, qint64 v);
bool realEnForma(const Forma &f, double v);
// The same for a value bound to a statement (qlonglong, int, double, QString, bool is
// no stored value; a null QVariant is).
bool valorEnForma(const Forma &f, const QVariant &v);
// Why a text is refused whatever its column: it holds a NUL or bytes that are not UTF-8.
QString motivoTextoNoValido();
// Why a value is not in the form, the column named as given (the import's and the
// download's text for it).
QString motivoFueraDeForma(const Forma &f, const QString &columna, const QVariant &v);

} // namespace slx::registro
