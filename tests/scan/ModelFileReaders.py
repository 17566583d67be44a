"""Reads a model file with libraries nobody on this project wrote and prints its numbers.

  stl FILE  the facet count, then per facet its nine vertex coordinates (numpy-stl)
  asc FILE  the row count, then per row X Y Z (numpy.loadtxt)

Floats are printed with repr(), which reads back to the same value.
"""
import sys
import warnings

import numpy

warnings.simplefilter("ignore")


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "stl":
        from stl import mesh
        rows = mesh.Mesh.from_file(path).vectors.reshape(-1, 9)
    elif kind == "asc":
        rows = numpy.loadtxt(path, delimiter="\t", ndmin=2)
    else:
        sys.exit("unknown kind " + kind)
    out = [str(len(rows))]
    out += [" ".join(repr(float(v)) for v in row) for row in rows]
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
