"""Piping models read and written as the ravo program does."""

import os
from typing import Optional, Sequence, Tuple, TypedDict, Union

__version__: str

_Path = Union[str, os.PathLike]

class Error(Exception):
    """A model that could not be read or a file that could not be written."""

    problems: list[str]

class Format(TypedDict):
    extension: str
    readable: bool
    drawn: bool
    paged: bool
    description: str

class Model:
    """A piping model as read from a file; it never changes once read."""

    @property
    def name(self) -> str: ...
    @property
    def warnings(self) -> list[str]: ...
    def write(
        self,
        path: _Path,
        view: Optional[str] = None,
        size: Optional[Tuple[int, int]] = None,
        names: bool = False,
        dimensions: bool = False,
    ) -> list[str]: ...
    def to_json(self) -> str: ...

def read(path: _Path) -> Model: ...
def convert(
    input: _Path,
    outputs: Sequence[_Path],
    view: Optional[str] = None,
    size: Optional[Tuple[int, int]] = None,
    names: bool = False,
    dimensions: bool = False,
) -> list[str]: ...
def formats() -> list[Format]: ...
