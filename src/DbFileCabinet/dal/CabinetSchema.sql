-- The tables of a cabinet database file: files with their stored content, folders and the return
-- history. The task table is made by the cabinet itself when it opens the file. Keys are braced
-- guid texts, dates "yyyy-MM-dd hh:mm:ss" texts; FileData is null until content is stored.
create table dbf_File (KeyGuid guid primary key, CatalogTreeGuid guid, FileName text, ExtensionName text, RegisterDate DateTime, FileSize int, FlowStatus int, MD5 text, RightCode int, DownloadCount int, FileData blob);
create table dbf_tree (KeyGuid guid primary key, ParentGuid guid, Title text, SortIndex int);
create table e_FlowTable (KeyGuid guid primary key, ParentGuid guid, RegisterDate DateTime, Reason text, RightCode int);
