/*
 * Builds the fixed list of exchange tables once, on the first call of tablas(), from the catalogue
 * of stored columns. Each column's stored form gives its CSV type, width, range and conversion; a
 * start or end time is not a column of its own but travels inside its date. The tables come in
 * import order: the three event tables, IntervaloInhabil, Intervalos, Programacion and Sesiones.
 * tablaDe finds one by section name.
 */
#include "import/TablasIntercambio.h"

#include "base/ColumnasRegistro.h"

#include <cstring>

namespace slx::intercambio {

namespace {

using registro::Guardado;

// A column of the file read for its stored form: its type, width and conversion.
Columna columna(const char *tabla, const char *nombre, bool clave)
{
    const registro::Forma f = registro::formaGuardada(QLatin1String(tabla), QLatin1String(nombre));
    Columna c{nombre, Tipo::Memo};
    c.clave = clave;
    switch (f.tipo) {
    case Guardado::Entero:
        // The narrowest type holding the stored minimum: a minimum of -40000 gives Integer, -1
        // Short, 0 Byte; the stored range is kept so each value is checked against it.
        c.tipo = f.minimo < -32768 ? Tipo::Integer : f.minimo < 0 ? Tipo::Short : Tipo::Byte;
        c.minimo = f.minimo;
        c.maximo = f.maximo;
        break;
    case Guardado::Real: c.tipo = Tipo::Single; break;
    case Guardado::Booleano: c.tipo = Tipo::Bit; break;
    case Guardado::Fecha: c.tipo = Tipo::Date; break;
    case Guardado::Hora:
        c.tipo = Tipo::Date;
        c.conversion = Conversion::HoraDelDia;
        break;
    case Guardado::HoraMinuto:
    case Guardado::HoraEvento:
        c.tipo = Tipo::Char;
        c.ancho = 5;
        c.conversion = f.tipo == Guardado::HoraMinuto ? Conversion::HoraTexto : Conversion::HoraEvento;
        break;
    case Guardado::FechaCorta: // the file carries the date as yyyy-mm-dd
    case Guardado::FechaLarga:
        c.tipo = Tipo::Char;
        c.ancho = 10;
        c.conversion = f.tipo == Guardado::FechaCorta ? Conversion::DiaCorto : Conversion::FechaTexto;
        break;
    case Guardado::Texto:
        c.tipo = f.ancho > 0 ? Tipo::Char : Tipo::Memo;
        c.ancho = f.ancho;
        break;
    // A column with no stored form stops the program here, so it cannot be imported with a guessed
    // type.
    case Guardado::Libre: qFatal("%s.%s has no stored form", tabla, nombre);
    }
    return c;
}

// A table of the file: the catalogue's columns in the table's order, the key columns
// given; a start or end date carries its time, which the table keeps apart.
Tabla tabla(const char *nombre, std::initializer_list<const char *> clave, SiExiste siExiste,
            QVector<const char *> claveBase)
{
    Tabla t{nombre, {}, siExiste, std::move(claveBase)};
    const registro::TablaGuardada *g = registro::tablaGuardada(QLatin1String(nombre));
    // Columns follow the catalogue's order, which is the order the file carries them in.
    for (const registro::ColumnaGuardada &c : g->columnas) {
        const auto es = [&](registro::Intervalo i) { return std::strcmp(c.nombre, registro::nombreC(i)) == 0; };
        if (es(registro::Intervalo::tHoraInicio) || es(registro::Intervalo::tHoraFinal))
            continue; // travels inside its date
        bool enClave = false;
        for (const char *k : clave)
            enClave = enClave || std::strcmp(k, c.nombre) == 0;
        Columna col = columna(nombre, c.nombre, enClave);
        if (es(registro::Intervalo::dFechaInicio) || es(registro::Intervalo::dFechaFinal)) {
            // The date column also fills the time column named by segunda, which is why that time
            // column was skipped above.
            col.conversion = Conversion::FechaYHora;
            col.segunda = es(registro::Intervalo::dFechaInicio) ? registro::nombreC(registro::Intervalo::tHoraInicio)
                                                                : registro::nombreC(registro::Intervalo::tHoraFinal);
        }
        t.columnas << col;
    }
    return t;
}

QVector<Tabla> construye()
{
    using I = registro::Intervalo;
    using S = registro::Sesion;
    QVector<Tabla> t;
    // For event dates the key in the file is also the database's unique key, and a row already
    // stored is kept as it is.
    for (const char *evento : {"DiaBorrado", "DiaFinalBateria", "DiaReprogramado"})
        t << tabla(evento, {"LNumeroSerie", "DFecha", "THora"}, SiExiste::NadaSeEscribe,
                   {"LNumeroSerie", "DFecha", "THora"});
    t << tabla("IntervaloInhabil", {"LNumeroSerie", "ByIntervalo"}, SiExiste::SeSobrescribe,
               {"LNumeroSerie", "ByIntervalo"});
    // The file's key ends with the end date, while the database's unique key ends with the start
    // time; SiMismoFinal compares the ends before a stored row is overwritten.
    t << tabla("Intervalos",
               {registro::nombreC(I::lNumeroSerie), registro::nombreC(I::dFechaInicio),
                registro::nombreC(I::dFechaFinal)},
               SiExiste::SiMismoFinal,
               {registro::nombreC(I::lNumeroSerie), registro::nombreC(I::dFechaInicio),
                registro::nombreC(I::tHoraInicio)});
    t << tabla("Programacion", {"LNumeroSerie"}, SiExiste::SeSobrescribe, {"LNumeroSerie"});
    t << tabla("Sesiones",
               {registro::nombreC(S::lNumeroSerie), registro::nombreC(S::dFechaInicio),
                registro::nombreC(S::dFechaFinal)},
               SiExiste::SiMismoFinal,
               {registro::nombreC(S::lNumeroSerie), registro::nombreC(S::dFechaInicio),
                registro::nombreC(S::tHoraInicio)});
    return t;
}

} // namespace

const QVector<Tabla> &tablas()
{
    // A function-local static is built once, even when first reached from several threads at the
    // same time.
    static const QVector<Tabla> t = construye();
    return t;
}

const Tabla *tablaDe(const QString &seccion)
{
    // The first table whose name matches, ignoring case, is returned.
    for (const Tabla &t : tablas())
        if (seccion.compare(QLatin1String(t.nombre), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

} // namespace slx::intercambio
