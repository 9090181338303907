#pragma once
// The stored form of a column of the program's database, from the one catalogue of
// stored forms (src/base/ColumnasRegistro), and the conversion of a value of another
// database to it.

#include "base/ColumnasRegistro.h"
#include "base/Resultado.h"

#include <QString>
#include <QVariant>

struct sqlite3_value;

namespace slx::fusion {

using Forma = registro::Forma;

// The stored form of a column of a table; a column outside the catalogue takes any value.
Forma formaDe(const QString &tabla, const QString &columna);

// Converts a source value to the stored form of the column; the reason, naming the column,
// when it cannot be stored there. A text may come as its bytes (QByteArray): it must be
// UTF-8 with no NUL, as a text of any other form. A key part that is missing or blank is
// refused by esClaveVacia.
Resultado<QVariant> convierte(const QVariant &v, const Forma &forma, const QString &columna);

// A key part without a value: NULL, or a text that is empty or only blanks.
bool esClaveVacia(const QVariant &v);

// Whether an SQLite value already holds the stored form (so that it is copied as it
// stands); a key part must also hold a value. Exactly the values that convierte takes
// and leaves as they are: whichever way a row goes, it gets the same verdict.
bool enFormaGuardada(sqlite3_value *v, const Forma &forma, bool clave);

} // namespace slx::fusion
