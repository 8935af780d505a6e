"""pip's way into the project's CMake: builds the package adamopt's compiled
part, adamopt._adamopt (python/CMakeLists.txt), with the project's own flags,
and its stub __init__.pyi, which the build writes from the catalogue's rows,
beside the package's own files (python/adamopt/: its Python modules and
py.typed) where the wheel is made from. The version is the
project's, read from CMakeLists.txt. The sources compile in batches (CMake's
unity build), which takes half the time of one file at a time."""
import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = os.path.dirname(os.path.abspath(__file__))


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        subprocess.run(["cmake", "-S", SOURCE, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DADAMOPT_BUILD_PYTHON=ON",
                        "-DBUILD_TESTING=OFF", "-DADAMOPT_BUILD_BENCHMARKS=OFF", "-DCMAKE_UNITY_BUILD=ON",
                        "-DPython3_EXECUTABLE=" + sys.executable], check=True)
        subprocess.run(["cmake", "--build", build, "--target", "adamopt_python", "--parallel"], check=True)
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        built = [name for name in os.listdir(os.path.join(build, "python"))
                 if name.startswith("_adamopt.") and name.endswith(".so")]
        shutil.copyfile(os.path.join(build, "python", built[0]), target)
        # The stub, written by the build from the catalogue's rows beside the module.
        shutil.copyfile(os.path.join(build, "python", "__init__.pyi"), os.path.join(os.path.dirname(target), "__init__.pyi"))


with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as cmake:
    VERSION = re.search(r"project\(adamopt VERSION ([0-9.]+)", cmake.read()).group(1)

# setuptools' own files go to build-python/, beside the project's build
# folders, not into build/ (the README's) or the sources.
os.makedirs(os.path.join(SOURCE, "build-python"), exist_ok=True)
setup(version=VERSION, packages=["adamopt"], package_dir={"adamopt": "python/adamopt"},
      package_data={"adamopt": ["py.typed"]}, ext_modules=[Extension("adamopt._adamopt", sources=[])],
      cmdclass={"build_ext": CMakeBuild},
      options={"build": {"build_base": "build-python"}, "egg_info": {"egg_base": "build-python"}})
