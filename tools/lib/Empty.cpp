// Placeholder translation unit until the builder has code.
