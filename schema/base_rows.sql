-- The rows a company needs to be opened: its parameter row, the three settings rows and one user.
-- One statement per line; the same text serves every kind of database.
insert into zep_var (var0,var1,var5,var30,var31,var32,var33,var26,var29,var50,monedas,monedad,codtrib,codimp,toa,origen1,mes00,mes01,mes02,mes03,mes04,mes05,mes06,mes07,mes08,mes09,mes10,mes11,mes12,mes13,pigv,pimp4,pimp42) values ('VAR','EMPRESA NUEVA','','EMPRESA NUEVA','','','','','0','','S/','SOLES','IGV','IGV','00','01','N','N','N','N','N','N','N','N','N','N','N','N','N','N',0.18,0.08,0)
insert into zep_af (acodigo,adescri) values ('PERIODOANTERIOR','MONTOS DEL PERIODO ANTERIOR')
insert into zep_af (acodigo,adescri) values ('WXPGRAF','SSNNN122111')
insert into zep_af (acodigo,adescri) values ('WXTITLEY','TITULO  ')
insert into zep_acc1 (codigo,nombre,clave,datos,origen) values ('DEMO','USUARIO DEMO','DEMO','SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS','')
