#pragma once

/// Makes the QML engines of this process interpret bindings and functions rather than
/// compile them to machine code; call it before the first engine is made. Measured on
/// the conversation list, the chat and its bubbles: rows are made faster so. The compiler
/// compiles each binding that runs more than a few times, making a code page writable and
/// then executable for each, which costs more than this program's short bindings save.
/// A choice already in the environment ("QV4_FORCE_INTERPRETER") is kept.
void preferQmlInterpreter();
