// Application settings (filled in by the foundation work).
