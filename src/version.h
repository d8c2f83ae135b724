// The program's version, written here only: the program reports it
// (orbitrak --version), and CMake reads it for project() and the packages.
#ifndef ORBITRAK_VERSION_H
#define ORBITRAK_VERSION_H

#define ORBITRAK_VERSION "1.0.0"

#endif
